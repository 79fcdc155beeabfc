/*
 * Checks ConfigDiff, which compares two device images and returns one ConfigDifference per changed
 * setting. Each difference carries a display line, a key, a section and, for block settings, the
 * owning window kind and index. ConfigDiff renders the list as text lines or as a JSON object.
 * Images come from SettingsDescription::newImage with a fixed date and a stamped file check. Each
 * test changes words in a copy and checks the differences that result.
 */
#include "configdiff.h"
#include "devimage.h"
#include "identifiers.h"
#include "settingsdescription.h"

#include <QJsonArray>
#include <QTest>

namespace {
TDev image(quint16 model = TDev::ModelLT)
{
    // A fixed date, so the image does not depend on the day the test runs.
    TDev dev = SettingsDescription::newImage(model, QDate(2025, 6, 1));
    DevImage::stampFileCheck(dev);
    return dev;
}

void setSerial(TDev &dev, quint16 first, quint16 second)
{
    // Sets two identity words at offsets 4 and 6, which the diff shows as the processor serial.
    dev.setWord(TDev::IdentityOffset + 4, first);
    dev.setWord(TDev::IdentityOffset + 6, second);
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
        // An empty list gives no lines, and JSON with equal true and an empty differences array.
        QVERIFY(ConfigDiff::lines({}).isEmpty());
        const QJsonObject json = ConfigDiff::json({});
        QCOMPARE(json["equal"].toBool(), true);
        QVERIFY(json["differences"].toArray().isEmpty());
    }

    void checkWordsAreNotCompared()
    {
        const TDev dev = image();
        TDev other = dev;
        // Changing bytes of either check word must give no difference.
        other.bytes[TDev::FileCheckOffset] ^= 0xFF;
        other.bytes[TDev::DeviceCheckOffset + 1] ^= 0x01;
        QVERIFY(ConfigDiff::compare(dev, other).isEmpty());
    }

    void eachDifferenceIsNamedByItsSetting_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        // Each row changes one word. For example, 270 + 2 * 54 + 18 is byte 18 of channel record
        // 2, shown as channel 3 with key index 3 but window index 2.
        const int block = ConfigDifference::Block;
        QTest::newRow("remote port") << 270 + 2 * 54 + 18 << 30013 << "IP Канал 3 · Порт удалённый: 30012 → 30013"
                                     << "ip_channel.3.remote_port" << block << int(BlockView::Link) << 2;
        QTest::newRow("input gain") << 100 << 0x100F << "Радио 1 - Вход микрофона · Усиление: 0 дБ → 7.5 дБ"
                                    << "input.1.gain_db" << block << int(BlockView::Input) << 0;
        QTest::newRow("recorder level") << 172 << 0x32A6 << "Регистратор · Приемник 1, уровень: 0 дБ → -19.1 дБ"
                                        << "recorder.receiver_1.level_db" << block << int(BlockView::Record) << 0;
        // Offset 706 belongs to GPIO window 1, shown as port 2.
        QTest::newRow("port mode") << 706 << 0 << "GPIO - Порт 2 · Режим работы: Выход → Отключен"
                                   << "gpio.2.mode" << block << int(BlockView::Gpio) << 1;
        // A matrix word inside channel record 1 is owned by the single Mux window, not by that
        // channel's Link window.
        QTest::newRow("matrix") << 270 + 54 + 48 << 0 << "Коммутатор · IP Канал 2, радио: Нет → Радио 1"
                                << "mux.2.radio" << block << int(BlockView::Mux) << 0;
        QTest::newRow("cut-off off") << 96 + 8 << 0x1F81 << "Радио 1 - Вход микрофона · Отсечка шума: -70 дБ → Откл."
                                     << "input.1.noise_cutoff_db" << block << int(BlockView::Input) << 0;
        // A changed word with no described setting falls back to a word.<offset> key and hex
        // values.
        QTest::newRow("bits no setting shows")
            << 192 << 0x2A01 << "Усилитель НЧ · Слово 1 (смещение 192): 0x2A00 → 0x2A01"
            << "word.192" << block << int(BlockView::Amp) << 0;
        // Identity and identifier rows are told apart by section; their kind and index only fill
        // the columns and are not compared.
        QTest::newRow("serial number") << 804 << 5 << "Информация · Сер. номер: 0 → 5"
                                       << "identifiers.serial_number" << int(ConfigDifference::Identifiers)
                                       << int(BlockView::Link) << 0;
        QTest::newRow("version") << 1012 << 0x0105 << "Информация · Версия ПО: 1.4 → 1.5"
                                 << "identity.software_version" << int(ConfigDifference::Identity)
                                 << int(BlockView::Link) << 0;
    }

    void eachDifferenceIsNamedByItsSetting()
    {
        QFETCH(int, offset);
        QFETCH(int, word);
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(int, section);
        QFETCH(int, kind);
        QFETCH(int, index);
        const TDev dev = image();
        TDev other = dev;
        other.setWord(offset, quint16(word));

        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(differences.size(), 1);
        const ConfigDifference &difference = differences.constFirst();
        QCOMPARE(difference.line(), line);
        QCOMPARE(difference.key, key);
        QCOMPARE(int(difference.section), section);
        if (section == ConfigDifference::Block) {
            QCOMPARE(int(difference.kind), kind);
            QCOMPARE(difference.index, index);
        }
        // Each line carries its key in parentheses after two spaces.
        QCOMPARE(ConfigDiff::lines(differences), QStringList{line + "  (" + key + ")"});
    }

    void processorSerialsAreComparedByTheirWords()
    {
        // Both show as "0x1234500" in the information window.
        TDev dev = image();
        TDev other = dev;
        // The two pairs differ though they look alike in the information window; the diff prints
        // each word as four hex digits joined by hyphens.
        setSerial(dev, 0x0001, 0x2345);
        setSerial(other, 0x0012, 0x0345);
        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(differences.size(), 1);
        QCOMPARE(differences[0].line(), "Информация · Процессор S/N: 0001-2345-0000-0000 → 0012-0345-0000-0000");
        QCOMPARE(differences[0].section, ConfigDifference::Identity);
    }

    void valuesShownAlikeAreToldApartByWhatIsStored()
    {
        TDev dev = image(TDev::ModelNT);
        TDev other = dev;
        // Stored values 3 and 4 both read as the same mode name, so each side also shows its
        // stored word in brackets.
        dev.setWord(702, 3);
        other.setWord(702, 4);
        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        QCOMPARE(differences.size(), 1);
        QCOMPARE(differences[0].line(), "GPIO - Порт 1 · Режим работы: Отключен [0x0003] → Отключен [0x0004]");
    }

    void settingsOfOneModelOnlyShowAsAbsentOnTheOther()
    {
        const QList<ConfigDifference> differences = ConfigDiff::compare(image(TDev::ModelLT), image(TDev::ModelNT));
        // The model line comes first when comparing images of different models.
        QCOMPARE(differences[0].line(), "Информация · Модель: T-530LT → T-530NT");
        const auto remote = std::find_if(differences.cbegin(), differences.cend(),
                                         [](const ConfigDifference &d) { return d.key == "ip_channel.1.remote_port"; });
        QVERIFY(remote != differences.cend());
        // A setting present only on the first model shows a dash on the other side, and its JSON
        // new value is null.
        QCOMPARE(remote->line(), "IP Канал 1 · Порт удалённый: 30010 → —");
        QVERIFY(ConfigDiff::json({*remote})["differences"][0]["new"].isNull());
    }

    void jsonGivesEachDifferenceWithItsValues()
    {
        const TDev dev = image();
        TDev other = dev;
        other.setWord(270 + 2 * 54 + 18, 5001);
        other.setWord(270 + 2 * 54 + 44, 0x0003);
        other.setWord(100, 0x100F);
        // The JSON entries follow the list, where both channel settings come before the input gain
        // at offset 100.
        const QJsonObject json = ConfigDiff::json(ConfigDiff::compare(dev, other));
        QCOMPARE(json["equal"].toBool(), false);
        const QJsonArray list = json["differences"].toArray();
        QCOMPARE(list.size(), 3);
        // Each entry gives key, block name, label and the old and new values; numeric settings
        // give plain numbers.
        QCOMPARE(list[0].toObject(), (QJsonObject{{"key", "ip_channel.3.remote_port"},
                                                  {"block", "IP Канал 3"},
                                                  {"label", "Порт удалённый"},
                                                  {"old", 30012},
                                                  {"new", 5001}}));
        QCOMPARE(list[1]["key"].toString(), "ip_channel.3.adaptive_timers");
        // This word is shown as a flag, so its JSON value is a boolean.
        QCOMPARE(list[1]["new"].toBool(), true);
        QCOMPARE(list[2]["key"].toString(), "input.1.gain_db");
        QCOMPARE(list[2]["new"].toDouble(), 7.5);
        // Settings with a unit also carry it in a unit field beside the number.
        QCOMPARE(list[2]["unit"].toString(), "дБ");
    }
};

QTEST_GUILESS_MAIN(TestConfigDiff)
#include "tst_configdiff.moc"
