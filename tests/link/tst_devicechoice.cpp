/*
 * Table-driven checks that DeviceChoice::parse accepts a USB port path or a "serial:" processor
 * serial and rejects anything else. Valid text must come back in a canonical form that parses
 * again to an equal choice. The matches test checks how each kind of choice compares against a
 * port and a serial read from a controller.
 */
#include "devicechoice.h"

#include <QTest>

class TestDeviceChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // The kind column holds enum values cast to int; failing rows use 0 and are not compared
        // on kind.
        const int port = int(DeviceChoice::Kind::Port);
        const int serial = int(DeviceChoice::Kind::ProcessorSerial);
        QTest::newRow("root port") << "1-2" << true << port << "1-2"
                                   << "1-2";
        QTest::newRow("behind hubs") << "3-1.4.2" << true << port << "3-1.4.2"
                                     << "3-1.4.2";
        QTest::newRow("virtual bus") << "0-1" << true << port << "0-1"
                                     << "0-1";
        QTest::newRow("spaces around") << " 1-2 " << true << port << "1-2"
                                       << "1-2";
        // The value column keeps the hex with 0x; written is what text() returns.
        QTest::newRow("serial with 0x") << "serial:0x3A7F1C205301" << true << serial << "0x3A7F1C205301"
                                        << "serial:0x3A7F1C205301";
        // The prefix is accepted in any case and the 0x is optional; both end up canonical:
        // lowercase "serial:", 0x, uppercase hex.
        QTest::newRow("serial in lower case without 0x") << "SERIAL:3a7f1c205301" << true << serial << "0x3A7F1C205301"
                                                         << "serial:0x3A7F1C205301";
        // A bus address changes at every plug: it never names a controller.
        QTest::newRow("bus and address") << "001:002" << false << 0 << ""
                                         << "";
        QTest::newRow("bus only") << "1" << false << 0 << ""
                                  << "";
        QTest::newRow("trailing dot") << "1-2." << false << 0 << ""
                                      << "";
        QTest::newRow("device node") << "/dev/bus/usb/001/002" << false << 0 << ""
                                     << "";
        // "serial:" with no digits fails, as do digits that are not hexadecimal.
        QTest::newRow("serial without digits") << "serial:" << false << 0 << ""
                                               << "";
        QTest::newRow("serial not hexadecimal") << "serial:0xZZ" << false << 0 << ""
                                                << "";
        QTest::newRow("empty") << "" << false << 0 << ""
                               << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, written);
        DeviceChoice choice;
        QString error;
        // parse returns success and fills choice and error through the pointers.
        QCOMPARE(DeviceChoice::parse(text, &choice, &error), valid);
        if (!valid) {
            // A failed parse leaves choice as "any", and the error names the accepted form and
            // echoes the input.
            QVERIFY(choice.isAny());
            QVERIFY2(error.contains("BUS-PORT[.PORT...]") && error.contains(text), qPrintable(error));
            return;
        }
        QCOMPARE(int(choice.kind()), kind);
        QCOMPARE(choice.value(), value);
        QCOMPARE(choice.text(), written);
        // What text() writes reads back as the same choice.
        DeviceChoice again;
        // Checks that text() and parse round-trip: the text written must parse to an equal choice.
        QVERIFY(DeviceChoice::parse(choice.text(), &again, &error));
        QVERIFY(again == choice);
    }

    void matches()
    {
        const QString serial = QStringLiteral("0x3A7F1C205301");
        // A default choice matches any port.
        QVERIFY(DeviceChoice().matches("1-1", serial));
        QVERIFY(DeviceChoice::port("1-2").matches("1-2", serial));
        // A port choice matches only that exact path, not a port behind a hub on it.
        QVERIFY(!DeviceChoice::port("1-2").matches("1-2.1", serial));
        QVERIFY(!DeviceChoice::port("1-2").matches("2-1", serial));
        DeviceChoice bySerial;
        QString error;
        QVERIFY(DeviceChoice::parse("serial:3a7f1c205301", &bySerial, &error));
        QVERIFY(bySerial.matches("5-1", serial));
        // A serial choice needs the controller's serial to be equal; an empty serial never
        // matches.
        QVERIFY(!bySerial.matches("5-1", "0x3A7F1C205302"));
        // Nothing is known of a controller that was not asked.
        QVERIFY(!bySerial.matches("5-1", QString()));
    }
};

QTEST_GUILESS_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"
