/*
 * Emulates a USB device in software. A mutex-guarded state of plug, open, configuration and claim
 * gates the bulk transfers. Command writes go to a CommandProcessor, and its replies are queued
 * with a ready time on the shared clock. Reads sleep on that clock with the lock dropped, and a
 * plug epoch counter fails any handle or wait from before an unplug or reboot with -ENXIO. Flash
 * contents come from a state file or the factory image, and are written back on close, on
 * saveState and at destruction once their change count has moved.
 */
#include "virtualcontroller.h"

#include "clock.h"
#include "factoryimage.h"
#include "statefile.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr int NormalConfiguration = 2;
constexpr int BootConfiguration = 1;
constexpr int SizeExchangeLength = 10;

// The normal configuration has the command, reply and monitor endpoints, and the boot
// configuration only the boot endpoint. Configuration 0 (none set) has no endpoints.
bool endpointInConfiguration(int endpoint, int configuration)
{
    if (configuration == NormalConfiguration)
        return endpoint == VirtualController::CommandEndpoint || endpoint == VirtualController::ReplyEndpoint ||
               endpoint == VirtualController::MonitorEndpoint;
    if (configuration == BootConfiguration)
        return endpoint == VirtualController::BootEndpoint;
    return false;
}

// Bit 7 of a USB endpoint address marks device-to-host, so 0x81 and 0x82 are in endpoints and 0x01
// and 0x06 are out.
bool isInEndpoint(int endpoint)
{
    return endpoint & 0x80;
}
} // namespace

VirtualController::VirtualController(Clock &clock, const VirtualOptions &options, QObject *parent)
    : UsbBackend(parent), clock(clock), bootMode(options.bootMode), processor(clock), product(options.productString),
      port(options.portPath)
{
    processor.identity = {options.model, options.version, {0x3A7F, 0x1C20, 0x0530, options.serialNumber}, 0x0413};
    processor.bufferSize = options.bufferSize;
    // A positive frame rate becomes a sample rate through SamplesPerFrame; zero or a negative rate
    // keeps the default.
    processor.monitor.setSampleRate(options.monitorFrameRate > 0
                                        ? options.monitorFrameRate * MonitorSource::SamplesPerFrame
                                        : MonitorSource::DefaultSampleRate);
    processor.monitor.setWave(options.monitorWave);
    processor.trace.setFrameRate(options.traceFrameRate);
    processor.trace.setBurst(options.traceBurst);
    processor.trace.setOddEvery(options.traceOddEvery);

    // A state file that cannot be opened is dropped, with its reason kept in stateProblem, so
    // every later save finds no state and writes nothing.
    if (!options.statePath.isEmpty()) {
        state = std::make_unique<StateFile>(options.statePath);
        if (!state->open(&stateProblem))
            state.reset();
    }
    QByteArray serialFlash;
    QByteArray mcuFlash;
    // Saved flash wins over the factory image. savedChanges is taken after loading, so only
    // changes made later count as unsaved.
    if (state && state->load(serialFlash, mcuFlash)) {
        processor.flash.setContents(serialFlash);
        processor.mcu.setFlash(mcuFlash);
        savedChanges = flashChanges();
    } else {
        FactoryImage::program(processor.flash, options.model, options.serialNumber);
    }
    // Settings are read from the flash, so they follow whichever contents were chosen above.
    processor.settings.powerOn(processor.flash);
    processor.counters.restart(options.model);
}

VirtualController::~VirtualController()
{
    // Unsaved flash changes are written at destruction too; a failure here goes unreported.
    QMutexLocker locker(&lock);
    saveStateLocked();
}

int VirtualController::scan()
{
    QMutexLocker locker(&lock);
    return plugged ? 1 : 0;
}

QString VirtualController::portPath(int n)
{
    QMutexLocker locker(&lock);
    return plugged && n == 0 ? port : QString();
}

int VirtualController::open(int n)
{
    QMutexLocker locker(&lock);
    if (!plugged || n != 0)
        return -ENODEV;
    opened = true;
    // The handle belongs to the current plug-in: the next unplug bumps plugEpoch and kills it,
    // even once the device is plugged back.
    openEpoch = plugEpoch;
    return 0;
}

int VirtualController::productString(char *buf, int size)
{
    QMutexLocker locker(&lock);
    if (!hasLiveHandle())
        return -ENXIO;
    // Copies at most size bytes, with no terminator added, and returns the count; a negative size
    // copies nothing. For example, a 20-byte product and a 16-byte buffer return 16.
    const int count = qBound(0, size, int(product.size()));
    if (count > 0)
        std::memcpy(buf, product.constData(), count);
    return count;
}

int VirtualController::setConfiguration(int configuration)
{
    QMutexLocker locker(&lock);
    if (!hasLiveHandle())
        return -ENXIO;
    // Configuration 1 exists in both modes, and configuration 2 only outside boot mode; any other
    // value is -EINVAL.
    const bool exists = configuration == BootConfiguration || (configuration == NormalConfiguration && !bootMode);
    if (!exists)
        return -EINVAL;
    // Setting a configuration resets its endpoints: a reply nobody read is gone.
    currentConfiguration = configuration;
    interfaceClaimed = false;
    replies.clear();
    monitorRest.clear();
    return 0;
}

int VirtualController::claimInterface(int interface)
{
    QMutexLocker locker(&lock);
    if (!hasLiveHandle())
        return -ENXIO;
    // Only interface 0 exists, and it can be claimed only after a configuration is set.
    if (interface != 0 || currentConfiguration == 0)
        return -EINVAL;
    interfaceClaimed = true;
    return 0;
}

int VirtualController::releaseInterface(int interface)
{
    QMutexLocker locker(&lock);
    if (!hasLiveHandle())
        return -ENXIO;
    if (interface != 0 || !interfaceClaimed)
        return -EINVAL;
    interfaceClaimed = false;
    return 0;
}

int VirtualController::checkEndpoint(int endpoint)
{
    QMutexLocker locker(&lock);
    if (!hasLiveHandle())
        return -ENXIO;
    return endpointInConfiguration(endpoint, currentConfiguration) ? 0 : -EINVAL;
}

int VirtualController::bulkWrite(int endpoint, const char *data, int size, int timeoutMs)
{
    QMutexLocker locker(&lock);
    // Counted before any check, so refused transfers count too.
    ++writes;
    if (const int error = transferError(endpoint, false))
        return error;
    // A null buffer is accepted only with size 0.
    if (size < 0 || (size > 0 && !data))
        return -EINVAL;
    const QByteArray bytes(data, size);
    // Boot-endpoint writes are kept as they came, unprocessed and with no packet limit; close
    // joins them into the booted image.
    if (endpoint == BootEndpoint) {
        bootStream.append(bytes);
        return size;
    }
    // For example, bufferSize 64 gives a limit of 64, and a 65-byte command is refused whole.
    // bufferSize 4 still gives 10, so the size exchange fits.
    if (size > packetLimit())
        return -EPIPE;
    CommandProcessor::Reply reply = processor.handle(bytes);
    // A command without a reply queues nothing, so a read waiting for one times out.
    if (reply.bytes.isEmpty())
        return size;
    QByteArray answer = reply.bytes.left(packetLimit());
    // The ready time is the later of the processor's time and now, plus the delay. For example,
    // processor time 1000 us, clock 1500 us and a 2 ms delay give 3500 us; faults may then change
    // the answer, that time or the flash before queuing.
    qint64 readyAtUs = qMax(reply.readyAtUs, clock.nowUs()) + replyDelayUs;
    faults.apply(bytes, answer, readyAtUs, timeoutMs, processor.flash);
    replies.append({answer, readyAtUs});
    return size;
}

int VirtualController::bulkRead(int endpoint, char *data, int size, int timeoutMs)
{
    QMutexLocker locker(&lock);
    ++reads;
    if (const int error = transferError(endpoint, true))
        return error;
    if (size < 0 || (size > 0 && !data))
        return -EINVAL;
    // Negative time-outs count as zero, and milliseconds become the clock's microseconds.
    const qint64 timeoutUs = qint64(qMax(timeoutMs, 0)) * 1000;
    // The monitor endpoint is the only other in endpoint that transferError lets through, so every
    // read not on the reply endpoint is a monitor read.
    return endpoint == ReplyEndpoint ? readReply(locker, data, size, timeoutUs)
                                     : readMonitor(locker, data, size, timeoutUs);
}

void VirtualController::close()
{
    bool rebooted = false;
    {
        QMutexLocker locker(&lock);
        opened = false;
        interfaceClaimed = false;
        // The flash is saved before the boot check, so it is written whether or not a boot
        // follows.
        saveStateLocked();
        if (bootMode && !bootStream.isEmpty()) {
            // The DSP starts the image: the controller leaves the bus and comes back running normally.
            bootMode = false;
            booted = bootStream.join();
            // Bumping the epoch kills the handle that sent the image, as an unplug and plug-in
            // would, so the terminal must scan and open again.
            ++plugEpoch;
            powerOn();
            rebooted = true;
        }
    }
    // Emitted after the lock is released, so a listener that calls back into this controller does
    // not block on the mutex.
    if (rebooted)
        emit devicesChanged();
}

bool VirtualController::saveState()
{
    QMutexLocker locker(&lock);
    return saveStateLocked();
}

void VirtualController::unplug()
{
    {
        QMutexLocker locker(&lock);
        // A second unplug changes nothing and emits nothing.
        if (!plugged)
            return;
        plugged = false;
        ++plugEpoch;
    }
    emit devicesChanged();
}

void VirtualController::plug()
{
    {
        QMutexLocker locker(&lock);
        // Plugging does not bump the epoch: the unplug before it already did, so older handles
        // stay dead.
        if (plugged)
            return;
        plugged = true;
        powerOn();
    }
    emit devicesChanged();
}

void VirtualController::setProductString(const QByteArray &newProduct)
{
    QMutexLocker locker(&lock);
    product = newProduct;
}

void VirtualController::setVersion(quint16 version)
{
    QMutexLocker locker(&lock);
    processor.identity.version = version;
}

void VirtualController::setModel(quint16 model)
{
    QMutexLocker locker(&lock);
    processor.identity.model = model;
    processor.counters.setModel(model);
}

void VirtualController::setEthernetCable(bool connected)
{
    QMutexLocker locker(&lock);
    processor.counters.setEthernetCable(connected);
}

void VirtualController::presetCounters(quint32 value)
{
    QMutexLocker locker(&lock);
    processor.counters.presetCounters(value);
}

void VirtualController::setIdleCount(std::optional<quint32> count)
{
    QMutexLocker locker(&lock);
    processor.counters.setIdleCount(count);
}

void VirtualController::setWindowSize(std::optional<quint32> size)
{
    QMutexLocker locker(&lock);
    processor.counters.setWindowSize(size);
}

void VirtualController::setPinsBothLevels(bool on)
{
    QMutexLocker locker(&lock);
    processor.counters.setPinsBothLevels(on);
}

void VirtualController::setBufferSize(quint16 size)
{
    QMutexLocker locker(&lock);
    processor.bufferSize = size;
}

void VirtualController::setReplyDelayMs(int ms)
{
    QMutexLocker locker(&lock);
    // Negative delays count as zero.
    replyDelayUs = qint64(qMax(ms, 0)) * 1000;
}

void VirtualController::corruptFlashByte(int address)
{
    QMutexLocker locker(&lock);
    processor.flash.corruptByte(address);
}

void VirtualController::injectMonitorFrame(quint16 channel)
{
    QMutexLocker locker(&lock);
    processor.monitor.inject(channel);
}

void VirtualController::injectMonitorSamples(quint16 channel, const QList<qint32> &samples)
{
    QMutexLocker locker(&lock);
    processor.monitor.inject(channel, samples);
}

void VirtualController::injectTraceFrame(const QByteArray &record)
{
    QMutexLocker locker(&lock);
    processor.trace.inject(record);
}

void VirtualController::setTraceQuiet(bool quiet)
{
    QMutexLocker locker(&lock);
    processor.trace.setQuiet(quiet);
}

qint64 VirtualController::traceFramesCaptured() const
{
    QMutexLocker locker(&lock);
    return processor.trace.framesCaptured();
}

qint64 VirtualController::traceFramesLost() const
{
    QMutexLocker locker(&lock);
    return processor.trace.framesLost();
}

qint64 VirtualController::monitorFramesLost() const
{
    QMutexLocker locker(&lock);
    return processor.monitor.framesLost();
}

void VirtualController::nackMcuCommand(int n)
{
    QMutexLocker locker(&lock);
    processor.mcu.nackCommand(n);
}

void VirtualController::setFaults(quint32 seed, const ControllerFaults::Rates &rates)
{
    QMutexLocker locker(&lock);
    faults = ControllerFaults(seed, rates);
}

int VirtualController::faultsPlayed(ControllerFaults::Kind kind) const
{
    QMutexLocker locker(&lock);
    return faults.played(kind);
}

int VirtualController::faultsPlayedTotal() const
{
    QMutexLocker locker(&lock);
    return faults.playedTotal();
}

QList<LiveWrite> VirtualController::liveWrites() const
{
    QMutexLocker locker(&lock);
    return processor.liveWrites;
}

DeviceSettings VirtualController::settings() const
{
    QMutexLocker locker(&lock);
    return processor.settings;
}

QList<Pkt> VirtualController::commands() const
{
    QMutexLocker locker(&lock);
    return processor.commands;
}

QList<QByteArray> VirtualController::bootChunks() const
{
    QMutexLocker locker(&lock);
    return bootStream;
}

QByteArray VirtualController::bootedImage() const
{
    QMutexLocker locker(&lock);
    return booted;
}

QByteArray VirtualController::flash(int address, int count) const
{
    QMutexLocker locker(&lock);
    return processor.flash.read(address, count);
}

qint64 VirtualController::flashBusyTotalUs() const
{
    QMutexLocker locker(&lock);
    return processor.flash.busyTotalUs();
}

QByteArray VirtualController::mcuFlash() const
{
    QMutexLocker locker(&lock);
    return processor.mcu.flash();
}

QList<QByteArray> VirtualController::mcuSerialWrites() const
{
    QMutexLocker locker(&lock);
    return processor.mcu.serialWrites();
}

qint64 VirtualController::mcuBusyTotalUs() const
{
    QMutexLocker locker(&lock);
    return processor.mcu.busyTotalUs();
}

bool VirtualController::mcuInBootLoader() const
{
    QMutexLocker locker(&lock);
    return processor.mcu.inBootLoader();
}

int VirtualController::bulkWriteCount() const
{
    QMutexLocker locker(&lock);
    return writes;
}

int VirtualController::bulkReadCount() const
{
    QMutexLocker locker(&lock);
    return reads;
}

int VirtualController::configuration() const
{
    QMutexLocker locker(&lock);
    return currentConfiguration;
}

bool VirtualController::hasLiveHandle() const
{
    return plugged && opened && openEpoch == plugEpoch;
}

int VirtualController::transferError(int endpoint, bool in) const
{
    if (!hasLiveHandle())
        return -ENXIO;
    // A transfer against an endpoint's direction is -EINVAL too, such as a write to 0x81.
    if (!interfaceClaimed || !endpointInConfiguration(endpoint, currentConfiguration) || isInEndpoint(endpoint) != in)
        return -EINVAL;
    return 0;
}

int VirtualController::readReply(QMutexLocker<QMutex> &locker, char *data, int size, qint64 timeoutUs)
{
    for (;;) {
        // An empty queue gives -1, which waits out the whole time-out; otherwise this is the time
        // until the first reply is ready.
        const qint64 waitUs = replies.isEmpty() ? -1 : replies.first().readyAtUs - clock.nowUs();
        if (!replies.isEmpty() && waitUs <= 0)
            break;
        // For example, a reply ready in 5000 us with a 3000 us time-out sleeps 3000 us and returns
        // -ETIMEDOUT. Ready in 2000 us, the read sleeps 2000 us and loops back to take it.
        const bool timedOut = waitUs < 0 || waitUs > timeoutUs;
        // A device lost during the sleep wins over the time-out.
        if (!waitUnlocked(locker, timedOut ? timeoutUs : waitUs))
            return -ENXIO;
        if (timedOut)
            return -ETIMEDOUT;
    }
    // One reply per read, in the order their commands came.
    const QByteArray reply = replies.takeFirst().bytes;
    // The reply arrives whole: what the read has no room for overruns it.
    if (reply.size() > size)
        return -EOVERFLOW;
    if (!reply.isEmpty())
        std::memcpy(data, reply.constData(), reply.size());
    return int(reply.size());
}

int VirtualController::readMonitor(QMutexLocker<QMutex> &locker, char *data, int size, qint64 timeoutUs)
{
    for (;;) {
        // The rest of a partly read frame is served before a new frame is taken.
        if (monitorRest.isEmpty())
            monitorRest = processor.monitor.takeReadyFrame();
        if (!monitorRest.isEmpty())
            break;
        const qint64 waitUs = processor.monitor.usUntilNextFrame();
        // A negative time to the next frame waits out the whole time-out and fails.
        const bool timedOut = waitUs < 0 || waitUs > timeoutUs;
        if (!waitUnlocked(locker, timedOut ? timeoutUs : waitUs))
            return -ENXIO;
        if (timedOut)
            return -ETIMEDOUT;
    }
    // A frame asked for in pieces comes out in pieces.
    const int count = qMin(size, int(monitorRest.size()));
    if (count > 0)
        std::memcpy(data, monitorRest.constData(), count);
    // For example, a 1000-byte frame read with size 512 returns 512 bytes, and the next read
    // returns the other 488.
    monitorRest.remove(0, count);
    return count;
}

bool VirtualController::waitUnlocked(QMutexLocker<QMutex> &locker, qint64 us)
{
    // The epoch is taken before unlocking, so an unplug or reboot during the sleep fails the wait
    // even when a new handle was opened meanwhile.
    const quint64 epoch = plugEpoch;
    locker.unlock();
    clock.sleepUs(us);
    locker.relock();
    return plugEpoch == epoch && hasLiveHandle();
}

int VirtualController::packetLimit() const
{
    return qMax(int(processor.bufferSize), SizeExchangeLength);
}

void VirtualController::powerOn()
{
    // Power-on leaves the device unconfigured and unclaimed, and drops queued replies and any
    // partial monitor frame before the processor resets.
    currentConfiguration = 0;
    interfaceClaimed = false;
    replies.clear();
    monitorRest.clear();
    processor.powerOn();
}

// Changes to the serial flash and the MCU flash together.
quint64 VirtualController::flashChanges() const
{
    return processor.flash.changeCount() + processor.mcu.changeCount();
}

bool VirtualController::saveStateLocked()
{
    // Having no state file and having nothing new to write both count as success.
    if (!state || flashChanges() == savedChanges)
        return true;
    // After a failure savedChanges stays behind, so the next save tries again.
    if (!state->save(processor.flash.contents(), processor.mcu.flash()))
        return false;
    savedChanges = flashChanges();
    return true;
}
