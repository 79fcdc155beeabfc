#include "configtransfer.h"

#include "accesslevel.h"
#include "crc16usb.h"
#include "devimage.h"
#include "flashprogrammer.h"
#include "linkevents.h"
#include "pkt.h"
#include "tdev.h"
#include "tmem.h"
#include "usblink.h"

#include <QtEndian>
#include <memory>

namespace {
// A software version word as the information window shows it: high byte, a dot, low byte.
QString versionText(quint16 version)
{
    return QString::number(version >> 8) + QLatin1Char('.') + QString::number(version & 0xFF);
}
} // namespace

ConfigTransfer::ConfigTransfer(UsbLink &link, LinkEvents &events, FlashProgrammer &programmer, QObject *parent)
    : QObject(parent), link(link), events(events), programmer(programmer)
{}

void ConfigTransfer::readDev()
{
    if (!link.isOpen()) {
        Q_EMIT readErr();
        return;
    }
    auto dev = std::make_unique<TDev>();
    quint16 ident[7];
    if (!link.identity(ident)) {
        Q_EMIT readErr();
        return;
    }
    for (int i = 0; i < 7; ++i)
        dev->setWord(TDev::IdentityOffset + 2 * i, ident[i]);
    if (ident[1] != TDev::SupportedVersion) {
        events.linkMessage(QStringLiteral("Ошибка, версия ПО контроллера не поддерживается"));
        Q_EMIT readErr();
        return;
    }

    events.linkMessage(QStringLiteral("Процесс чтения конфигурации запущен"));
    Q_EMIT readStt(ident[0]);
    quint32 running = TDev::IdentitySize;
    events.linkReadCount(running);
    // A chip still erasing (after a load that stopped half-way) answers every read with 0xFF.
    if (!programmer.waitIdle() ||
        !link.flashRead(IdentifiersAddress, dev->identifiers(), TDev::IdentifiersSize, running) ||
        !link.flashRead(RecordAddress, dev->bytes + TDev::RecordOffset, TDev::RecordSize, running)) {
        Q_EMIT readErr();
        return;
    }

    quint8 *config = dev->bytes + TDev::ConfigOffset;
    const quint16 computed = Crc16Usb().compute(config, TDev::ConfigSize);
    swapPairs(config, TDev::ConfigSize);
    const quint8 *check = dev->bytes + TDev::DeviceCheckOffset;
    const quint16 stored = quint16(check[0] << 8 | check[1]);
    if (computed == stored) {
        events.linkMessage(QStringLiteral("Процесс чтения конфигурации завершен, получено ") +
                           QString::number(running) + QStringLiteral(" байт."));
        Q_EMIT readStp(dev.release());
        return;
    }
    Q_EMIT readErr();
    dev.reset();
    // Both values are shown as the check word lies in memory: the first byte on the flash is the low byte.
    events.linkMessage(QStringLiteral("Конфигурация повреждена, CRC: 0x") + QString::number(qbswap(computed), 16) +
                       QStringLiteral("!=0x") + QString::number(qbswap(stored), 16));
}

void ConfigTransfer::loadDev(TMem &mem, QByteArray &image)
{
    // The windows always hand over a whole image; a shorter one has no identity to compare.
    if (image.size() < TDev::Size) {
        Q_EMIT mem.Err();
        return;
    }
    quint16 ident[7];
    if (!link.identity(ident)) {
        Q_EMIT mem.Err();
        return;
    }
    auto *dev = reinterpret_cast<TDev *>(image.data());
    if (ident[0] != dev->modelWord()) {
        events.linkMessage(QStringLiteral("Ошибка, неправильный тип контроллера"));
        Q_EMIT mem.Why(QStringLiteral("Контроллер %1, а конфигурация для %2.")
                           .arg(DevImage::modelName(ident[0]), DevImage::modelName(dev->modelWord())));
        Q_EMIT mem.Err();
        return;
    }
    // Service levels may write an image made for another software version.
    if (!AccessLevel::may(link.level(), AccessLevel::WriteOtherVersion) && ident[1] != dev->versionWord()) {
        events.linkMessage(QStringLiteral("Ошибка, версии ПО контроллера"));
        Q_EMIT mem.Why(QStringLiteral("ПО контроллера версии %1, а конфигурация для версии %2.")
                           .arg(versionText(ident[1]), versionText(dev->versionWord())));
        Q_EMIT mem.Err();
        return;
    }

    quint8 *config = dev->bytes + TDev::ConfigOffset;
    swapPairs(config, TDev::ConfigSize);
    const quint16 crc = Crc16Usb().compute(config, TDev::ConfigSize);
    dev->bytes[TDev::DeviceCheckOffset] = quint8(crc >> 8);
    dev->bytes[TDev::DeviceCheckOffset + 1] = quint8(crc);

    mem.addr = RecordAddress;
    mem.data = dev->bytes + TDev::RecordOffset;
    mem.size = TDev::RecordSize;
    programmer.program(mem);
}
