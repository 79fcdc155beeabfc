// The device link fed arbitrary controller replies: the size exchange, identity, configuration
// read and write, counter blocks, trace and monitor data (and their decoding into lines and
// samples), serial flash programming and the MCU boot loader. The first input byte picks the job,
// the second the buffer size the controller agrees to (0: the size exchange comes from the input
// too); the rest are the replies.
#include "configtransfer.h"
#include "fakeclock.h"
#include "flashprogrammer.h"
#include "fuzzeddevice.h"
#include "linkevents.h"
#include "mcubootloader.h"
#include "monitorsamples.h"
#include "monitorstream.h"
#include "operations.h"
#include "tdev.h"
#include "tmem.h"
#include "tmon.h"
#include "traceformat.h"
#include "traceframes.h"
#include "treport.h"
#include "ttrace.h"
#include "usblink.h"

#include <QSemaphore>
#include <algorithm>
#include <cstring>

namespace {

class Events : public LinkEvents
{
public:
    void linkMessage(const QString &) override {}
    void linkConnected(bool) override {}
    void linkReadCount(quint32) override {}
};

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

void load(TMem &mem, const QByteArray &image, quint32 address)
{
    mem.addr = address;
    mem.data = reinterpret_cast<const quint8 *>(image.constData());
    mem.size = quint32(image.size());
}

void counters(UsbLink &link)
{
    using namespace Operations;
    QSemaphore gate(12);
    TReport report{};
    link.blockRead(DspCounters, 0, &report.dsp, sizeof report.dsp, gate, 12);
    link.blockRead(McuCounters, 0, &report.mcu, sizeof report.mcu, gate, 12);
    link.blockRead(EthernetCounters, 0, &report.eth, sizeof report.eth, gate, 12);
    link.blockRead(ChannelCounters, 4, &report.link[4], sizeof report.link[4], gate, 12);
    link.blockRead(DecoderCounters, 4, &report.dec[4], sizeof report.dec[4], gate, 12);
    link.blockRead(RadioState, 1, &report.radio[1], sizeof report.radio[1], gate, 12);
}

// Trace fetches as the worker keeps them and the trace window shows them.
void trace(UsbLink &link)
{
    if (!link.command(Operations::TraceSwitch, 0x0F))
        return;
    TTrace queue(4096);
    for (int i = 0; i < 3 && link.command(Operations::TraceFetch, 0); ++i)
        queue.push(0, link.data(), link.replyDataSize());
    TraceFrames frames;
    queue.takeAll(frames);
    for (const TraceFrames::Frame &frame : frames)
        TraceFormat::line(0, frame.record.data(), int(frame.record.size()));
}

// Monitor frames put together from pieces as the worker does, stored in a block and drawn as samples.
void monitor(UsbLink &link)
{
    if (!link.monitorSwitch(2, true))
        return;
    MonitorStream stream;
    TMonChannel block{};
    double heights[MonitorSamples::MaxSamples];
    for (int i = 0; i < 4 && link.isOpen(); ++i) {
        bool ranOut = false;
        const int result = link.monitorRead(stream.end(), stream.room(), stream.collecting() ? 100 : 1000, ranOut);
        if (stream.take(result, ranOut) != MonitorStream::Outcome::Whole)
            continue;
        block.count = sizeof block.samples;
        std::memcpy(block.samples, stream.frame() + MonitorStream::HeadSize, sizeof block.samples);
        swapPairs(reinterpret_cast<quint8 *>(block.samples), sizeof block.samples);
        MonitorSamples::heights(block, heights);
    }
}

void writesAndResets(UsbLink &link)
{
    using namespace Operations;
    const quint8 words[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    link.liveWrite(PacketId::Codec, 0, 1, words, 1);
    link.liveWrite(PacketId::Recorder, 0, 0, words, sizeof words);
    link.reset(ResetDspCounters, 0) && link.reset(ResetMcuCounters, 0) && link.reset(ResetEthernetCounters, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    static constexpr quint16 BufferSizes[] = {0, 12, 64, 137, 265, 1536};
    if (size < 2)
        return 0;
    FakeClock clock;
    FuzzedDevice device(data + 2, size - 2, clock, BufferSizes[data[1] % std::size(BufferSizes)]);
    Events events;
    UsbLink link(device, clock, events);
    // The developer level logs reply bytes too.
    link.setLevel(data[1] & 0x80 ? 10 : 1);
    if (!link.presenceCheck())
        return 0;
    FlashProgrammer programmer(link, events);
    ConfigTransfer transfer(link, events, programmer);
    QObject::connect(&transfer, &ConfigTransfer::readStp, [](TDev *dev) { delete dev; });
    TMem mem;
    quint16 ident[7];
    switch (data[0] % 7) {
    case 0:
        link.identity(ident);
        break;
    case 1:
        transfer.readDev();
        break;
    case 2:
        counters(link);
        break;
    case 3: {
        // Starts inside a page and crosses two page boundaries.
        const QByteArray image = pattern(600);
        load(mem, image, 0x600F0);
        programmer.program(mem);
        break;
    }
    case 4: {
        const QByteArray image = pattern(400);
        load(mem, image, McuBootLoader::FlashBase + 0x3F80);
        McuBootLoader(link, events).load(mem);
        break;
    }
    case 5:
        trace(link);
        monitor(link);
        writesAndResets(link);
        break;
    case 6: {
        QByteArray image = pattern(TDev::Size);
        auto *dev = reinterpret_cast<TDev *>(image.data());
        dev->setWord(TDev::IdentityOffset, TDev::ModelLT);
        dev->setWord(TDev::IdentityOffset + 2, TDev::SupportedVersion);
        transfer.loadDev(mem, image);
        break;
    }
    }
    return 0;
}
