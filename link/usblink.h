#pragma once

#include "controllerinfo.h"
#include "devicechoice.h"
#include "deviceselector.h"
#include "operations.h"
#include "pkt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class Clock;
class LinkEvents;
class QSemaphore;
class TMem;
class UsbBackend;

// The USB link to one controller and the packet exchange on it. Used only on
// the worker thread. A close is told to its events (linkClosed), so that
// whatever was polled on the link ends with it.
class UsbLink
{
public:
    static constexpr int EpCommand = 0x01;
    static constexpr int EpReply = 0x81;
    static constexpr int EpMonitor = 0x82;
    static constexpr int EpBoot = 0x06;
    static constexpr int OfferedBufferSize = 0x0600;
    static constexpr int NormalConfiguration = 2;
    static constexpr int BootConfiguration = 1;
    // Replies to earlier requests dropped in one exchange before it gives up.
    static constexpr int MostStaleReplies = 8;

    UsbLink(UsbBackend &usb, Clock &clock, LinkEvents &events);

    bool isOpen() const { return handleOpen; }
    int bufferSize() const { return bufSize; }
    QString productName() const { return product; }
    int level() const { return accessLevel; }
    void setLevel(int level) { accessLevel = level; }
    Clock &clock() const { return clk; }

    // Transport. Opens the controller the backend's device choice names (the only one attached when
    // none is chosen).
    void open(int configuration);
    // Opens the n-th controller of the backend's last scan: 0, or the negative result of the step that
    // failed (reported as open reports it).
    int openAt(int n, int configuration);
    // Sizes the packet buffer; true when the controller was announced.
    bool startUp();
    // Request code 0: opens the link when closed, else checks the controller is
    // still attached; true when the controller was announced just now.
    bool presenceCheck();
    // Makes choice the backend's device choice; an open link to another controller is disconnected.
    void choose(const DeviceChoice &choice);
    // Every attached controller. While the link is closed and ask is set, each is opened in turn, asked
    // for its identity and identifiers and let go; without ask none is opened. While the link is open
    // the one it holds is asked through it (when ask is set) and the others are left alone.
    QList<ControllerInfo> survey(bool ask);
    // The port path of the open controller; empty while closed.
    QString port() const { return openPort; }
    void close();
    // Closes the link and says so. With a reason, a link that was up is also told lost, the reason in a
    // technician's words; without one the link was let go on purpose.
    void disconnect(const QString &lostReason = QString());
    // Request code 7: streams mem's image to a controller in boot mode.
    void bootStream(TMem &mem);
    // How every load into the controller begins: its identity read, Stt with
    // the model, and the load's start line. False when the identity failed.
    bool startLoad(TMem &mem, const QString &startMessage);

    // Packet exchange. The header record persists between exchanges: fields a
    // request does not set keep what the previous reply left in them.
    Pkt &header() { return pkt; }
    quint8 *data();
    // Bytes of data the last reply carried, as far as they arrived (min of RdS and what was read).
    int replyDataSize() const;
    // Writes the header and length - 8 data bytes to the command endpoint;
    // wholeSwap swaps the data pairwise too (a long request). A reply still
    // owed for an earlier request is read and dropped first.
    int send(int length, int timeoutMs, bool wholeSwap = false);
    // Reads the reply to the last request, up to the buffer size. Replies whose
    // header answers an earlier request are dropped; the header of the one that
    // answers becomes the header record. Fewer bytes than a header are returned
    // as they came, with the header record left as the request had it.
    int receive(int timeoutMs);

    // Request then reply with the failed-exchange message and disconnect on failure;
    // a reply without a whole header has failed too.
    bool command(PacketOp operation, quint8 ch);
    // Counter reset: sets Id, Op and Ch only; WdS and RdS go out as the previous reply left them.
    bool reset(PacketOp operation, quint8 ch);
    // Block read into an n-byte area under the writer side of gate (all permits). A reply
    // with fewer bytes than its own length says fails the read; the link stays open.
    bool blockRead(PacketOp operation, quint8 ch, void *area, int n, QSemaphore &gate, int permits);
    // Whether the last reply brought all the bytes its length says, as far as a record of n bytes
    // takes them; a reply cut on its way is reported. The link stays open either way.
    bool replyWhole(PacketOp operation, int n);
    // Identity read into seven host-order words.
    bool identity(quint16 *ident);
    // The serial number of the controller's identifiers block, read from the serial flash without a
    // progress count; none when the read failed.
    std::optional<quint16> serialNumber();
    // Monitor channel on/off: only the first 4 header bytes are sent.
    bool monitorSwitch(quint8 channel, bool on);
    // Reads from the monitor endpoint into size bytes at into, waiting timeoutMs at most; ranOut
    // tells whether the read came back only because that time had passed.
    int monitorRead(quint8 *into, int size, int timeoutMs, bool &ranOut);
    // Live write of already pairwise-swapped data.
    bool liveWrite(quint16 id, quint8 op, quint8 ch, const quint8 *swapped, int length);
    // Chunked serial-flash read; adds each chunk to running and reports it (unless told not to).
    // A reply with fewer bytes than asked fails the read; the link stays open.
    bool flashRead(quint32 address, quint8 *out, quint32 count, quint32 &running, bool reportCount = true);
    // Largest chunk of a serial-flash pass-through transfer.
    int flashChunkLimit() const;
    // Most bytes to collect in one MCU serial pass-through.
    int mcuChunkLimit() const;

    // The failed-exchange message, then the disconnect.
    bool failed(int result);

private:
    void message(const QString &text);
    void tellLost(const QString &reason);
    bool exchange(int length);
    void resizeBuffer(int size);
    bool answers(const Pkt &reply, int dataBytes) const;
    void drainLateReplies();
    void reportDropped(const QString &what);

    UsbBackend &usb;
    Clock &clk;
    LinkEvents &events;
    DeviceSelector selector;
    bool handleOpen = false;
    // Announced as connected, and not closed since.
    bool linkUp = false;
    QString openPort;
    // The processor serial of the open controller, once its identity was read.
    QString openSerial;
    QString product;
    QByteArray buffer;
    int bufSize = 0;
    int received = 0;
    Pkt pkt;
    // Id and Op of the request whose reply is awaited.
    Pkt asked;
    // Replies earlier requests may still bring (their time-out passed, or their
    // write failed after it might have reached the controller), and how long to wait for them.
    int lateReplies = 0;
    int lateWaitMs = 0;
    int accessLevel = 0;
    bool permissionReported = false;
    // The port whose refusal (another program holds it) was last reported, so it is told once.
    QString busyReported;
};
