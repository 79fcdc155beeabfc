#include "configdiff.h"
#include "devimage.h"
#include "identifiers.h"

#include <QJsonArray>
#include <QTest>

namespace {
// A new image with a distinct word everywhere, so that a changed word stands out.
TDev image()
{
    TDev dev = DevImage::create(TDev::ModelLT, QDate(2025, 6, 1));
    for (int offset = TDev::ConfigOffset; offset < TDev::IdentifiersOffset; offset += 2)
        dev.setWord(offset, quint16(offset * 3));
    DevImage::stampFileCheck(dev);
    return dev;
}
} // namespace

class TestConfigDiff : public QObject
{
    Q_OBJECT

private slots:
    void identicalImagesHaveNoDifference()
    {
        const TDev dev = image();
        QVERIFY(ConfigDiff::compare(dev, dev).isEmpty());
        QVERIFY(ConfigDiff::lines({}).isEmpty());
        const QJsonObject json = ConfigDiff::json({});
        QCOMPARE(json["equal"].toBool(), true);
        QVERIFY(json["identity"].toObject().isEmpty());
        QVERIFY(json["identifiers"].toObject().isEmpty());
        QVERIFY(json["blocks"].toArray().isEmpty());
    }

    void checkWordsAreNotCompared()
    {
        const TDev dev = image();
        TDev other = dev;
        other.bytes[TDev::FileCheckOffset] ^= 0xFF;
        other.bytes[TDev::DeviceCheckOffset + 1] ^= 0x01;
        QVERIFY(ConfigDiff::compare(dev, other).isEmpty());
    }

    void oneWordNamesItsBlockAndEditor_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("first word") << 4 << "radio interface 1"
                                    << "word 1 (offset 4)" << int(BlockView::Radio) << 0;
        QTest::newRow("IP channel 3") << 384 << "IP channel 3"
                                      << "word 4 (offset 384)" << int(BlockView::Link) << 2;
        QTest::newRow("decoder 8") << 268 << "decoder of IP channel 8"
                                   << "word 3 (offset 268)" << int(BlockView::Decoder) << 7;
        QTest::newRow("output selector 5") << 172 << "output selector 5"
                                           << "word 1 (offset 172)" << int(BlockView::Output) << 4;
        QTest::newRow("GPIO port 2") << 706 << "GPIO port 2"
                                     << "word 1 (offset 706)" << int(BlockView::Gpio) << 1;
        QTest::newRow("last word") << 796 << "Ethernet PHY"
                                   << "word 32 (offset 796)" << int(BlockView::Phy) << 0;
    }

    void oneWordNamesItsBlockAndEditor()
    {
        QFETCH(int, offset);
        QFETCH(QString, block);
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(int, index);
        const TDev dev = image();
        TDev other = dev;
        other.setWord(offset, 0xBEEF);

        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(differences.size(), 1);
        const ConfigDifference &difference = differences.constFirst();
        QCOMPARE(difference.section, ConfigDifference::Block);
        QCOMPARE(difference.block, block);
        QCOMPARE(difference.field, field);
        QCOMPARE(difference.oldText, "0x" + QStringLiteral("%1").arg(offset * 3, 4, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(difference.newText, "0xBEEF");
        QCOMPARE(int(difference.kind), kind);
        QCOMPARE(difference.index, index);
        QCOMPARE(difference.offset, offset);
    }

    void namedFieldsOfIdentityAndIdentifiers_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("key");
        QTest::newRow("version") << int(ConfigDifference::Identity) << "Software version"
                                 << "1.4"
                                 << "1.5"
                                 << "version";
        QTest::newRow("serial") << int(ConfigDifference::Identifiers) << "Serial number"
                                << "0"
                                << "1234"
                                << "serialNumber";
        QTest::newRow("description") << int(ConfigDifference::Identifiers) << "Description"
                                     << ""
                                     << "Пульт 2"
                                     << "description";
    }

    void namedFieldsOfIdentityAndIdentifiers()
    {
        QFETCH(int, section);
        QFETCH(QString, field);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, key);
        const TDev dev = image();
        TDev other = dev;
        if (field == "Software version")
            other.setWord(TDev::IdentityOffset + 2, 0x0105);
        else if (field == "Serial number")
            Identifiers::setSerial(other.identifiers(), 1234);
        else
            Identifiers::setDescription(other.identifiers(), newText);

        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(differences.size(), 1);
        QCOMPARE(int(differences[0].section), section);
        QCOMPARE(differences[0].field, field);
        QCOMPARE(differences[0].oldText, oldText);
        QCOMPARE(differences[0].newText, newText);

        const QJsonObject json = ConfigDiff::json(differences);
        QCOMPARE(json["equal"].toBool(), false);
        const QJsonObject part = json[section == ConfigDifference::Identity ? "identity" : "identifiers"].toObject();
        QCOMPARE(part[key]["old"].toVariant().toString(), oldText);
        QCOMPARE(part[key]["new"].toVariant().toString(), newText);
    }

    void linesAndJsonGoBlockByBlock()
    {
        const TDev dev = image();
        TDev other = dev;
        other.setWord(TDev::IdentityOffset + 2, 0x0105);
        other.setWord(378, 0x0001);
        other.setWord(400, 0x0002);
        other.setWord(702, 0x0003);

        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(ConfigDiff::lines(differences), (QStringList{
                                                     "identity:",
                                                     "  Software version:     1.4 -> 1.5",
                                                     "IP channel 3 (offset 378, 27 words):",
                                                     "  word 1 (offset 378):  0x046E -> 0x0001",
                                                     "  word 12 (offset 400): 0x04B0 -> 0x0002",
                                                     "GPIO port 1 (offset 702, 2 words):",
                                                     "  word 1 (offset 702):  0x083A -> 0x0003",
                                                 }));

        const QJsonObject json = ConfigDiff::json(differences);
        QCOMPARE(json["identity"]["versionWord"]["old"].toInt(), 0x0104);
        QCOMPARE(json["identity"]["versionWord"]["new"].toInt(), 0x0105);
        QVERIFY(!json["identity"].toObject().contains("model"));
        const QJsonArray blocks = json["blocks"].toArray();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[0]["name"].toString(), "IP channel 3");
        QCOMPARE(blocks[0]["offset"].toInt(), 378);
        const QJsonArray words = blocks[0]["words"].toArray();
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[1]["offset"].toInt(), 400);
        QCOMPARE(words[1]["old"].toInt(), 1200);
        QCOMPARE(words[1]["new"].toInt(), 2);
        QCOMPARE(blocks[1]["name"].toString(), "GPIO port 1");
    }
};

QTEST_GUILESS_MAIN(TestConfigDiff)
#include "tst_configdiff.moc"
