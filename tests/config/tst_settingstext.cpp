// Settings by key as t530ctl get/set/export/import use them: changes checked before anything is written,
// exports that import back to the same bytes, and refusals that name their line, key and what is allowed.
#include "../support/randomsettings.h"
#include "devimage.h"
#include "identifiers.h"
#include "settingschange.h"
#include "settingsdescription.h"
#include "settingsexport.h"
#include "settingsimport.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstring>

namespace {
// One fixed date for new images and imports keeps the defaults the tests compare against the same
// on every run.
const QDate Today(2025, 6, 1);
// The number of random valid images each round-trip test adds for each model.
constexpr int RandomImages = 40;

TDev newImage(quint16 model)
{
    return SettingsDescription::newImage(model, Today);
}

bool sameBytes(const TDev &a, const TDev &b)
{
    // The file check word is stamped when a file is written.
    return std::memcmp(a.bytes + 2, b.bytes + 2, TDev::Size - 2) == 0;
}

// Gives the first differing word with its byte offset and both values in hex. It returns an empty
// string when all words match, so it is only useful as a failure message.
QString firstDifference(const TDev &a, const TDev &b)
{
    for (int offset = 2; offset < TDev::Size; offset += 2) {
        if (a.word(offset) != b.word(offset))
            return QStringLiteral("word %1: 0x%2 != 0x%3")
                .arg(offset)
                .arg(a.word(offset), 4, 16)
                .arg(b.word(offset), 4, 16);
    }
    return {};
}

QStringList refusalsOf(const QList<SettingsChange::Refusal> &refusals)
{
    QStringList messages;
    for (const SettingsChange::Refusal &refusal : refusals)
        messages << refusal.message();
    return messages;
}

// A stored image with bytes no setting holds and values beyond what the windows take.
TDev noisy(quint16 model, quint32 seed)
{
    // A seeded generator makes the noise the same on every run. Only the model word is set, so the
    // description still knows the model.
    QRandomGenerator random(seed);
    TDev dev{};
    for (quint8 &byte : dev.bytes)
        byte = quint8(random.bounded(256));
    dev.setWord(TDev::IdentityOffset, model);
    return dev;
}

// Builds an image from text or JSON input. A model of 0 leaves the model to the input's
// identity.model line.
TDev imported(const QByteArray &input, quint16 model = 0, QStringList *refusals = nullptr)
{
    SettingsImport settings(input);
    TDev dev{};
    const bool built = settings.build(model, Today, dev);
    // When no list is passed, the refusals of a failed build go to the warning log, so a failing
    // byte comparison shows why the import went wrong.
    if (refusals)
        *refusals = refusalsOf(settings.refusals());
    else if (!built)
        qWarning() << refusalsOf(settings.refusals());
    return dev;
}
} // namespace

class TestSettingsText : public QObject
{
    Q_OBJECT

private slots:
    void getPrintsKeysInTheTreesOrder()
    {
        const TDev dev = newImage(TDev::ModelLT);
        const SettingsDescription &description = SettingsDescription::of(TDev::ModelLT);
        // Lines come in the description's order; radio.2 is off in a new image, so it prints only
        // its type.
        QCOMPARE(SettingsExport::lines(dev, description.named("decoder.2")),
                 (QStringList{"decoder.2.mode = Фиксированный", "decoder.2.length_ms = 60"}));
        QCOMPARE(SettingsExport::lines(dev, description.named("radio.1")),
                 (QStringList{"radio.1.type = MOTOROLA GM 1x1", "radio.1.volume_control = Радиостанцией",
                              "radio.1.volume = 127"}));
        // The second interface is off: it has no volume settings.
        QCOMPARE(SettingsExport::lines(dev, description.named("radio.2")), QStringList{"radio.2.type = Отключен"});
    }

    void setChecksEveryValueBeforeItChangesAnything()
    {
        TDev dev = newImage(TDev::ModelLT);
        const TDev before = dev;
        // Each assignment fails in its own way, and remote_port appears twice, which refuses both
        // of its values.
        SettingsChange change({{"ip_channel.3.remote_port", "5001"},
                               {"ip_channel.3.t3_ms", "380"},
                               {"radio.2.volume", "10"},
                               {"ip_chanel.3.port", "1"},
                               {"identity.model", "T-530NT"},
                               {"ip_channel.3.remote_port", "5002"}},
                              SettingsChange::Mode::Set);
        // apply() refuses the whole set and writes nothing while any refusal remains.
        QVERIFY(!change.apply(dev));
        QVERIFY(sameBytes(dev, before));
        // Key problems (unknown, given twice, owned by the controller) are listed before value and
        // applicability problems, not in input order.
        QCOMPARE(refusalsOf(change.refusals()),
                 (QStringList{
                     "unknown key \"ip_chanel.3.port\"",
                     "ip_channel.3.remote_port: given twice",
                     "identity.model: the controller's own, which set does not change",
                     "ip_channel.3.t3_ms: \"380\" is not allowed (allowed: 31.25..5125 мс in steps of 31.25)",
                     "radio.2.volume: it applies only while radio.2.type is \"MOTOROLA GM 1x1\"",
                 }));
        QVERIFY(change.changes().isEmpty());
    }

    void setChangesWhatTheWindowChangesWithIt()
    {
        TDev dev = newImage(TDev::ModelLT);
        // Given out of order: the type is settled before the volume, T1 before T2.
        SettingsChange change({{"radio.2.volume", "200"},
                               {"radio.2.type", "MOTOROLA GM 1x1"},
                               {"ip_channel.2.t1_ms", "31.25"},
                               {"ip_channel.2.n3", "3"},
                               {"identifiers.serial_number", "5"}},
                              SettingsChange::Mode::Set);
        // The volume is accepted because radio.2.type, given in the same change, is settled before
        // the volume is checked.
        QVERIFY2(change.apply(dev), qPrintable(refusalsOf(change.refusals()).join('\n')));
        QStringList changes;
        for (const SettingsChange::Changed &each : change.changes())
            changes << each.key + ": " + each.before + " → " + each.after;
        // Changes are listed in the tree's order and include settings pulled along: the serial
        // number rewrites identifiers.mac, and T1 lowered to 31.25 brings T2 from 62.5 down with
        // it.
        QCOMPARE(changes, (QStringList{
                              "identifiers.serial_number: 0 → 5",
                              "identifiers.mac: 02:A7:3C:D1:00:00 → 02:A7:3C:D1:00:D8",
                              "ip_channel.2.n3: 5 → 3",
                              "ip_channel.2.t1_ms: 375 → 31.25",
                              "ip_channel.2.t2_ms: 62.5 → 31.25",
                              "radio.2.type: Отключен → MOTOROLA GM 1x1",
                              "radio.2.volume: 0 → 200",
                          }));
        // The loss detection time follows T3 x (N3 + 1), as the window stores it.
        QCOMPARE(dev.word(270 + 54 + 42), 32 * 4);
    }

    void setWithWhatGetPrintsChangesNoByte_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("seed");
        // Four seeds for each model, so eight rows.
        for (const int seed : {1, 2, 3, 4}) {
            QTest::addRow("LT %d", seed) << int(TDev::ModelLT) << seed;
            QTest::addRow("NT %d", seed) << int(TDev::ModelNT) << seed;
        }
    }

    void setWithWhatGetPrintsChangesNoByte()
    {
        QFETCH(int, model);
        QFETCH(int, seed);
        // Random bytes everywhere: values beyond the windows' ranges too.
        for (TDev dev : {noisy(quint16(model), quint32(seed)), RandomSettings(quint32(seed)).image(quint16(model))}) {
            const TDev before = dev;
            QList<SettingsChange::Assignment> assignments;
            const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
            QList<const SettingField *> all;
            for (const SettingField &field : description.fields())
                all << &field;
            // Each exported line is split at its first " = " into a key and a value, as a user
            // would pass them to set.
            for (const QString &line : SettingsExport::lines(dev, all)) {
                const qsizetype equals = line.indexOf(" = ");
                assignments.append({line.left(equals), line.mid(equals + 3)});
            }
            SettingsChange change(assignments, SettingsChange::Mode::Set);
            // Setting exactly what was printed must be accepted, report no change and keep every
            // byte from offset 2 on, even where a stored value lies beyond its window.
            QVERIFY2(change.apply(dev), qPrintable(refusalsOf(change.refusals()).join('\n')));
            QVERIFY(change.changes().isEmpty());
            QVERIFY2(sameBytes(dev, before), qPrintable(firstDifference(dev, before)));
        }
    }

    void importOfExportGivesTheSameBytes_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("json");
        for (const bool json : {false, true}) {
            QTest::addRow("LT %s", json ? "JSON" : "text") << int(TDev::ModelLT) << json;
            QTest::addRow("NT %s", json ? "JSON" : "text") << int(TDev::ModelNT) << json;
        }
    }

    void importOfExportGivesTheSameBytes()
    {
        QFETCH(int, model);
        QFETCH(bool, json);
        QList<TDev> images = {newImage(quint16(model))};
        // The seed differs per model and per format: the text row uses model × 100 and the JSON
        // row adds 1.
        RandomSettings random(quint32(model) * 100 + json);
        for (int n = 0; n < RandomImages; ++n)
            images << random.image(quint16(model));
        for (quint32 seed = 0; seed < 10; ++seed)
            images << noisy(quint16(model), seed);
        // Each image is exported, in text or JSON, and imported back: a new image, 40 random
        // images and 10 noise images.
        for (const TDev &dev : images) {
            const QByteArray text =
                json ? QJsonDocument(SettingsExport::json(dev)).toJson() : SettingsExport::text(dev).toUtf8();
            // No model is passed, so the import learns the model only from the export itself.
            const TDev back = imported(text);
            QVERIFY2(sameBytes(back, dev), qPrintable(firstDifference(back, dev)));
        }
    }

    void validImagesNeedNoWords()
    {
        RandomSettings random(5);
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            QVERIFY(SettingsExport::words(newImage(model)).isEmpty());
            for (int n = 0; n < RandomImages; ++n) {
                const TDev dev = random.image(model);
                // words() lists the raw words an export must carry because no setting covers them;
                // new and random valid images need none.
                const QList<SettingsExport::Word> words = SettingsExport::words(dev);
                // value(0) yields a default-constructed Word on an empty list, so the message can
                // be built before the check.
                QVERIFY2(words.isEmpty(), qPrintable(SettingsExport::wordKey(words.value(0).offset)));
            }
        }
    }

    void exportOfImportGivesTheSameText()
    {
        RandomSettings random(9);
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            // Exporting the imported text must reproduce it character for character.
            const QString text = SettingsExport::text(random.image(model));
            QCOMPARE(SettingsExport::text(imported(text.toUtf8())), text);
        }
    }

    void importTakesTheModelsDefaultsForWhatIsMissing()
    {
        const TDev dev =
            imported("# two settings\n\nip_channel.3.port = 5000\r\nradio.1.type = Отключен\n", TDev::ModelNT);
        TDev expected = newImage(TDev::ModelNT);
        // ip_channel.1.port sits at 286 = 270 + 16 and each channel lies 54 bytes further on, so
        // channel 3's port is at 270 + 2 × 54 + 16.
        expected.setWord(270 + 2 * 54 + 16, 5000);
        // radio.1.type Отключен is stored as code 4 in word 4.
        expected.setWord(4, 4);
        QVERIFY2(sameBytes(dev, expected), qPrintable(firstDifference(dev, expected)));
    }

    void importRefusesWithLineAndKey_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("refusals");
        // Line numbers count comment and blank lines, and a model of 0 leaves the model to
        // identity.model.
        QTest::newRow("bad value") << QByteArray("identity.model = T-530LT\n# the remote end\n"
                                                 "ip_channel.3.remote_port = 70000\n")
                                   << 0
                                   << QStringList{"line 3: ip_channel.3.remote_port: \"70000\" is not allowed "
                                                  "(allowed: 1025..65535)"};
        QTest::newRow("unknown key") << QByteArray("ip_channel.3.port = 5000\nip_channel.3.prot = 5000\n")
                                     << int(TDev::ModelLT) << QStringList{"line 2: unknown key \"ip_channel.3.prot\""};
        QTest::newRow("other model's key")
            << QByteArray("identity.model = T-530NT\nip_channel.1.remote_port = 5000\n") << 0
            << QStringList{"line 2: ip_channel.1.remote_port does not apply to the T-530NT"};
        QTest::newRow("not a setting") << QByteArray("ip_channel.3.port 5000\n") << int(TDev::ModelLT)
                                       << QStringList{"line 1: not a \"key = value\" line"};
        QTest::newRow("no model") << QByteArray("ip_channel.3.port = 5000\n") << 0
                                  << QStringList{"the model is not given: add --model LT|NT or an identity.model line"};
        QTest::newRow("other model") << QByteArray("identity.model = T-530LT\n") << int(TDev::ModelNT)
                                     << QStringList{"line 1: identity.model is T-530LT, but the model asked for is "
                                                    "T-530NT"};
        QTest::newRow("given twice") << QByteArray("k = 1\nip_channel.1.k = 3\n\nip_channel.1.k = 4\n")
                                     << int(TDev::ModelLT)
                                     << QStringList{"line 1: unknown key \"k\"",
                                                    "line 4: ip_channel.1.k: given twice (first on line 2)"};
        // A raw word line that overrides a setting given on its own line is refused, naming that
        // line and both texts.
        QTest::newRow("word on a setting")
            << QByteArray("identity.model = T-530LT\namplifier.modulation = ШИМ\nword.194 = 0x0002\n") << 0
            << QStringList{"line 3: word.194 = 0x0002 changes amplifier.modulation (line 2) from ШИМ to СДМ"};
        // A word key needs an even offset from 2 to 1022, and its value must be written in 0x hex
        // form, so "12" is refused.
        QTest::newRow("bad word") << QByteArray("word.1024 = 0x0001\nword.4 = 12\n") << int(TDev::ModelLT)
                                  << QStringList{"line 1: unknown key \"word.1024\" (words are word.OFFSET, OFFSET "
                                                 "even, 2..1022)",
                                                 "line 2: word.4: \"12\" is not allowed (allowed: 0x0..0xFFFF)"};
        // JSON refusals name the line holding the value, and keys join the object name with the
        // member name.
        QTest::newRow("JSON value") << QByteArray("{\n  \"identity\": {\n    \"model\": \"T-530LT\"\n  },\n"
                                                  "  \"ip_channel.3\": {\n    \"port\": 5000,\n"
                                                  "    \"remote_port\": 70000\n  }\n}\n")
                                    << 0
                                    << QStringList{"line 7: ip_channel.3.remote_port: \"70000\" is not allowed "
                                                   "(allowed: 1025..65535)"};
        QTest::newRow("JSON key") << QByteArray("{\"ip_channel.3\": {\"port\": 5000},\n \"gpio.1\": {\"moed\": 1}}")
                                  << int(TDev::ModelLT) << QStringList{"line 2: unknown key \"gpio.1.moed\""};
        // A JSON parse error is reported with the line where the parser stopped.
        QTest::newRow("not JSON") << QByteArray("{\"ip_channel.3\":\n {\"port\": }") << int(TDev::ModelLT)
                                  << QStringList{"line 2: not JSON: object is missing after a comma"};
    }

    void importRefusesWithLineAndKey()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, model);
        QFETCH(QStringList, refusals);
        QStringList refused;
        imported(input, quint16(model), &refused);
        QCOMPARE(refused, refusals);
    }

    void exportMarksWhatTheWindowsWouldRefuse()
    {
        TDev dev = newImage(TDev::ModelLT);
        dev.setWord(270 + 8, 0xF001); // own address 240.1.x.x: beyond the window's 223
        dev.setWord(192, 0x2A77);     // amplifier gain's word with bits no setting shows
        // The out-of-window address is exported as a commented line, and the words section at the
        // end carries the raw words in offset order, so the import restores the bytes.
        const QString text = SettingsExport::text(dev);
        QVERIFY(text.contains("\n# ip_channel.1.ip = 240.1.1.10  (beyond what the window takes; kept by the words "
                              "below)\n"));
        QVERIFY(text.endsWith("\n\n# Слова, которые настройки не описывают [word]\nword.192 = 0x2A77\n"
                              "word.278 = 0xF001\n"));
        QVERIFY(sameBytes(imported(text.toUtf8()), dev));
    }
};

QTEST_GUILESS_MAIN(TestSettingsText)
#include "tst_settingstext.moc"
