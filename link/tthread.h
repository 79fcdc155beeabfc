#pragma once

#include "configtransfer.h"
#include "controllerinfo.h"
#include "devicechoice.h"
#include "flashprogrammer.h"
#include "linkevents.h"
#include "pollstate.h"
#include "request.h"
#include "tdev.h"
#include "tmon.h"
#include "treport.h"
#include "ttrace.h"
#include "usblink.h"

#include <QMutex>
#include <QQueue>
#include <QSemaphore>
#include <QThread>
#include <array>

class Clock;
class TMem;
class UsbBackend;

// The worker thread: the only owner of the USB link. GUI code calls the
// request operations; the worker serves the queue in order and answers with
// queued signals and through the shared records under their gates.
class TThread : public QThread, private LinkEvents
{
    Q_OBJECT

public:
    enum Code : quint16 {
        CheckDev = 0,
        SetLevel = 1,
        ReadDev = 2,
        LoadDev = 3,
        LoadBrd = 4,
        LoadMcu = 5,
        LoadDsp = 6,
        LoadBoot = 7,
        TestCodec = 8,
        TestDecoder = 15,
        TestPhy = 17,
        TestRecord = 18,
        SetMonitor = 19,
        PollMonitor = 20,
        SetTrace = 21,
        PollTrace = 22,
        ResetReport = 23,
        AddReport = 24,
        RemoveReport = 25,
        PollReport = 26,
        // Beyond the codes of the single-controller link, with a gap that keeps the codes just above
        // it unused.
        ListDev = 32,
        ChooseDev = 33,
    };
    // Memory records, one per kind of load.
    enum MemIndex { MemBrd = 0, MemDsp = 1, MemMcu = 2, MemDev = 3 };
    static constexpr int ReportPermits = 12;
    static constexpr int MonitorPermits = 4;
    static constexpr int TracePermits = 1;
    // How long a monitor read waits for a frame's first bytes, for the rest of a frame begun, and for a
    // frame while the trace runs too.
    static constexpr int MonitorFrameMs = 1000;
    static constexpr int MonitorRestMs = 100;
    static constexpr int MonitorPeekMs = 2;
    // Reads of one monitor poll at most while the trace runs: a controller keeps 8 frames for each of
    // its four channels.
    static constexpr int MostMonitorReadsPerPoll = 32;
    static constexpr int MostTraceFetchesPerPoll = 1024;
    // While both streams run, a poll of one goes on for this long at most before the other's turn.
    static constexpr int StreamBatchMs = 10;

    // The backend and clock are not owned and must outlive the thread.
    TThread(UsbBackend *usb, Clock *clock, QObject *parent = nullptr);
    ~TThread() override;

    void checkDev();
    void setLevel(quint8 level);
    void readDev();
    void loadDev(const void *image, quint32 length);
    void loadBrd(const void *block, quint32 length);
    void loadMcu(const void *image, quint32 length);
    // Poll waits for each page erase by the flash's status instead of the fixed pause.
    void loadDsp(const void *image, quint32 length,
                 FlashProgrammer::EraseWait eraseWait = FlashProgrammer::EraseWait::Pause);
    void loadBoot(const void *image, quint32 length);
    void testCodec(quint8 op, quint8 ch, const void *data, quint16 length);
    void testDecoder(quint8 op, quint8 ch, const void *data, quint16 length);
    void testPhy(quint8 op, quint8 ch, const void *data, quint16 length);
    void testRecord(quint8 op, quint8 ch, const void *data, quint16 length);
    void setMonitor(quint8 channel, bool on);
    void setTrace(quint8 mask);
    // kind: the ReportKind of the counter block a statistics window registers, resets or lets go.
    void resetReport(quint8 kind, quint8 index);
    void addReport(quint8 kind, quint8 index);
    void removeReport(quint8 kind, quint8 index);
    void pollReport();
    // Looks at every attached controller and answers with devListed; ask: each is asked for its identity
    // and identifiers (else none is opened: only whether another program holds it).
    void listDev(bool ask = true);
    // Works with the chosen controller from now on: an open link to another one is disconnected, then
    // the presence check opens the chosen one if it is there.
    void chooseDev(const DeviceChoice &choice);
    void stopDev();
    // Appends a raw request; the operations above are built on it.
    void append(quint16 code, quint8 arg1 = 0, quint8 arg2 = 0, const QByteArray &data = {});

    TMem *mem(int index) const { return memory[index]; }
    // True from the request of a load of a kind until its outcome (Stp or Err of its record) has
    // reached the thread this object lives in, so a second load of that kind can wait its turn and
    // a window never follows another load's signals. Read it on that thread only.
    bool isLoading(MemIndex index) const { return loading[index]; }
    QSemaphore &reportGate() { return repGate; }
    QSemaphore &monitorGate() { return monGate; }
    QSemaphore &traceGate() { return trcGate; }
    TReport *report() { return &rep; }
    TMon *monitor() { return &mon; }
    TTrace *trace() { return &trc; }

Q_SIGNALS:
    void readStt(quint16 type);
    void readStp(TDev *dev);
    void readCnt(quint32 cnt);
    void readErr();
    void reportRdy(TReport *rep);
    void reportTmr(bool on);
    void monitorRdy(TMon *mon);
    void traceRdy(TTrace *trc);
    void mes(QString text);
    void conn(bool on);
    // The controllers a listDev found, in the order of the bus.
    void devListed(QList<ControllerInfo> controllers);

protected:
    void run() override;

private:
    void linkMessage(const QString &text) override;
    void linkConnected(bool on) override;
    void linkReadCount(quint32 count) override;
    void linkClosed() override;
    void handOver(TDev *dev);

    void appendLocked(Request request);
    void servePresenceCheck();
    void serveChoice(const Request &request);
    void serve(Request &request);
    // Points a memory record at the request's image and its target address.
    TMem &fillRecord(const Request &request, int memIndex, quint32 address);
    void serveLiveWrite(quint16 packetId, const Request &request);
    void serveMonitorSwitch(quint8 channel, bool on);
    void serveMonitorPoll();
    // A frame that lost bytes on its way: counted as missing from its channel.
    void dropMonitorFrame();
    // A whole frame of a channel to the windows: its 1020 bytes of samples as they came.
    void handOverMonitorFrame(int channel, const quint8 *samples);
    void serveTraceSwitch(quint8 mask);
    void serveTracePoll();
    void serveResetReport(quint8 kind, quint8 index);
    void serveAddReport(quint8 kind, quint8 index);
    void serveRemoveReport(quint8 kind, quint8 index);
    void servePollReport();
    void queueLiveWrite(quint16 code, quint8 op, quint8 ch, const void *data, quint16 length);
    void queueLoad(quint16 code, MemIndex record, const void *data, quint32 length, quint8 arg1 = 0);

    UsbLink link;
    FlashProgrammer flash;
    ConfigTransfer transfer;
    std::array<TMem *, 4> memory;
    std::array<bool, 4> loading{};
    QSemaphore repGate{ReportPermits};
    QSemaphore monGate{MonitorPermits};
    QSemaphore trcGate{TracePermits};
    QMutex queueLock;
    QQueue<Request> queue;
    bool serving = false;
    bool stopFlag = false;
    PollState poll;
    TReport rep{};
    TMon mon;
    TTrace trc;
};
