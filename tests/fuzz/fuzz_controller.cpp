// The virtual controller's parsers: command packets as they come on the command endpoint, and
// bytes on the MCU's serial line into its ROM boot loader. The first input byte picks which;
// the rest are packets (16-bit big-endian length, then the bytes) or serial pieces (8-bit length,
// then the bytes).
#include "fakeclock.h"
#include "stm32bootloader.h"
#include "virtualcontroller.h"

#include <algorithm>

namespace {

void commands(const quint8 *data, size_t size)
{
    FakeClock clock;
    VirtualController device(clock);
    if (device.open(0) != 0 || device.setConfiguration(2) != 0 || device.claimInterface(0) != 0)
        return;
    QByteArray buffer(2048, '\0');
    while (size >= 2) {
        const size_t length = std::min<size_t>(size_t(data[0] << 8 | data[1]), size - 2);
        device.bulkWrite(VirtualController::CommandEndpoint, reinterpret_cast<const char *>(data + 2), int(length),
                         1000);
        device.bulkRead(VirtualController::ReplyEndpoint, buffer.data(), int(buffer.size()), 1000);
        device.bulkRead(VirtualController::MonitorEndpoint, buffer.data(), 100, 0);
        data += 2 + length;
        size -= 2 + length;
    }
}

void serial(const quint8 *data, size_t size)
{
    Stm32BootLoader mcu;
    mcu.reset(true);
    while (size >= 1) {
        const size_t length = std::min<size_t>(data[0], size - 1);
        mcu.receive(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(length)));
        data += 1 + length;
        size -= 1 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        serial(data + 1, size - 1);
    else
        commands(data + 1, size - 1);
    return 0;
}
