#pragma once

#include "commandprocessor.h"
#include "controllerfaults.h"
#include "livewrite.h"
#include "pkt.h"
#include "usbbackend.h"
#include "virtualoptions.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <memory>
#include <optional>

class Clock;
class StateFile;

// A T-530 controller in software, behind the same USB seam as the real one.
// All waits and busy times run on the given clock. The worker thread makes
// the transfers while a test may unplug, plug or change the device at any
// time: one mutex guards all state, and it is never held while waiting.
//
// Results, as libusb gives them on Linux: -ENXIO for a transfer without a live
// handle (unplugged, or opened before the last unplug: a new open is needed
// after plugging back) and for one that was waiting when the device went away,
// -ETIMEDOUT when nothing came within the time-out, -EINVAL for an endpoint,
// interface or configuration the device does not have, -EPIPE for a command
// longer than the agreed packet size (the endpoint refuses it), -EOVERFLOW
// when a reply is longer than the read asked for (the rest of it is lost).
class VirtualController : public UsbBackend
{
    Q_OBJECT

public:
    static constexpr int CommandEndpoint = 0x01;
    static constexpr int ReplyEndpoint = 0x81;
    static constexpr int MonitorEndpoint = 0x82;
    static constexpr int BootEndpoint = 0x06;

    explicit VirtualController(Clock &clock, const VirtualOptions &options = {}, QObject *parent = nullptr);
    ~VirtualController() override;

    int scan() override;
    QString portPath(int n) override;
    int open(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    // Also writes the state file when the flash has changed. Closed after a boot stream, a controller
    // in boot mode starts the image it was sent and comes back, as a new device, running normally.
    void close() override;

    // Why the state file given in the options is not used (empty when it is, or when none was given):
    // another program holds it, or it is not a state file. Such a file is never written.
    QString stateError() const { return stateProblem; }
    // Writes the state file now when the flash has changed since it was last written; false when
    // that failed (the file keeps the state it had).
    bool saveState();

    // Device behaviours on demand.
    void unplug();
    // Plugging back is a power-on: configuration, monitor, trace and counters start afresh.
    void plug();
    void setProductString(const QByteArray &product);
    void setVersion(quint16 version);
    // 0 is a controller running its boot firmware.
    void setModel(quint16 model);
    void setBufferSize(quint16 size);
    // Every reply is ready only this long after its command.
    void setReplyDelayMs(int ms);
    // Inverts the byte, as a worn flash cell would return it.
    void corruptFlashByte(int address);
    // One monitor frame for this channel number ahead of the stream, whether or not the channel is on.
    void injectMonitorFrame(quint16 channel);
    // The Ethernet cable pulled out (false) or plugged back: the link goes down and comes up again.
    void setEthernetCable(bool connected);
    // Every event counter jumps to this value and grows on from there, wrapping at 2^32.
    void presetCounters(quint32 value);
    // Both processors report this idle count whatever their load; nullopt returns to the real one.
    void setIdleCount(std::optional<quint32> count);
    // Every IP channel reports this window size; nullopt returns to the configured one.
    void setWindowSize(std::optional<quint32> size);
    // The watched pins of a simple radio report both their high-level and their low-level bit.
    void setPinsBothLevels(bool on);
    // The same with chosen samples (the rest of the frame zero).
    void injectMonitorSamples(quint16 channel, const QList<qint32> &samples);
    // A trace record (channel number and frame) the next fetch returns while the trace is on.
    void injectTraceFrame(const QByteArray &record);
    // A quiet bus captures no trace frames.
    void setTraceQuiet(bool quiet);
    // The MCU's boot loader refuses its n-th command from now on (1: the next one); 0 cancels.
    void nackMcuCommand(int n);
    // Plays the controller's own faults from now on, drawn from seed; zero rates stop them.
    void setFaults(quint32 seed, const ControllerFaults::Rates &rates);
    int faultsPlayed(ControllerFaults::Kind kind) const;
    int faultsPlayedTotal() const;

    // What reached the device.
    QList<LiveWrite> liveWrites() const;
    // The settings the controller works with now.
    DeviceSettings settings() const;
    QList<Pkt> commands() const;
    // Each write to the boot endpoint, as it came.
    QList<QByteArray> bootChunks() const;
    // The DSP image the controller runs since its last boot stream; empty while it runs the one in its flash.
    QByteArray bootedImage() const;
    QByteArray flash(int address, int count) const;
    qint64 flashBusyTotalUs() const;
    // The MCU's whole flash, 1 MB from 0x08000000.
    QByteArray mcuFlash() const;
    // Each serial write to the MCU, in line order after the long request's swap back.
    QList<QByteArray> mcuSerialWrites() const;
    qint64 mcuBusyTotalUs() const;
    bool mcuInBootLoader() const;
    qint64 traceFramesCaptured() const;
    // Frames the controller lost because the terminal fetched or read them too slowly.
    qint64 traceFramesLost() const;
    qint64 monitorFramesLost() const;
    int bulkWriteCount() const;
    int bulkReadCount() const;
    int configuration() const;

private:
    struct PendingReply
    {
        QByteArray bytes;
        qint64 readyAtUs = 0;
    };

    bool hasLiveHandle() const;
    int transferError(int endpoint, bool in) const;
    int readReply(QMutexLocker<QMutex> &locker, char *data, int size, qint64 timeoutUs);
    int readMonitor(QMutexLocker<QMutex> &locker, char *data, int size, qint64 timeoutUs);
    // Waits on the clock with the lock released; false when the device went away meanwhile.
    bool waitUnlocked(QMutexLocker<QMutex> &locker, qint64 us);
    void powerOn();
    // The packets the controller takes and sends are never longer than its buffer; the size
    // exchange itself always fits.
    int packetLimit() const;
    quint64 flashChanges() const;
    bool saveStateLocked();

    Clock &clock;
    std::unique_ptr<StateFile> state;
    QString stateProblem;
    bool bootMode;
    QByteArray booted;
    mutable QMutex lock;
    CommandProcessor processor;
    ControllerFaults faults;
    QByteArray product;
    const QString port;
    qint64 replyDelayUs = 0;

    bool plugged = true;
    // Grows with every unplug; a handle is live only within the plug-in it was opened in.
    quint64 plugEpoch = 0;
    bool opened = false;
    quint64 openEpoch = 0;
    int currentConfiguration = 0;
    bool interfaceClaimed = false;

    QList<PendingReply> replies;
    QByteArray monitorRest;
    QList<QByteArray> bootStream;
    int writes = 0;
    int reads = 0;
    quint64 savedChanges = 0;
};
