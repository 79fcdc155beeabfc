/*
 * Checks Crc16Usb's shared calculator against its catalogue check value and against empty input.
 */
#include "crc16usb.h"

#include <QTest>

class TestCrc16Usb : public QObject
{
    Q_OBJECT

private slots:
    void catalogueValue()
    {
        const char check[] = "123456789";
        // The nine ASCII digits, without a terminator, give the expected check value.
        QCOMPARE(Crc16Usb::shared().compute(reinterpret_cast<const quint8 *>(check), 9), quint16(0xB4C8));
    }

    // With no bytes nothing is folded in, so the result is the initial value complemented.
    void emptyInputIsInitialValueComplemented() { QCOMPARE(Crc16Usb::shared().compute(nullptr, 0), quint16(0x0000)); }
};

QTEST_APPLESS_MAIN(TestCrc16Usb)
#include "tst_crc16usb.moc"
