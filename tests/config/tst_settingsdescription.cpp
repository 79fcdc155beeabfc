// The settings description: its keys, the bits each setting owns, and how a value reads, writes and is
// refused. That it agrees with the editors is tested beside them (tests/editors).
#include "../support/randomsettings.h"
#include "settingschange.h"
#include "settingsdescription.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <array>
#include <bit>

namespace {
// Looks the key up in the model's description and returns its field; the assertion message names
// the key, so a row asking for a key the model lacks stops there in a debug build.
const SettingField &fieldOf(quint16 model, const QString &key)
{
    const SettingField *field = SettingsDescription::of(model).find(key);
    Q_ASSERT_X(field, "fieldOf", qPrintable(key));
    return *field;
}

TDev newImage(quint16 model)
{
    // A fixed production date keeps the new image, and with it every expected text, the same from
    // run to run.
    return SettingsDescription::newImage(model, QDate(2025, 6, 1));
}

// Every code a field's window can hold, or a spread of them for the wide ones.
QList<int> codes(const TDev &dev, const SettingField &field)
{
    QList<int> list;
    switch (field.kind) {
    // A number field yields every code from min up to its last code, stepping through wide ranges.
    case SettingField::Kind::Number: {
        int last = field.max;
        // A number bounded by another setting stops at that setting's stored word, clamped into
        // min..max first: a bound word of 4 in a 1..164 field makes 4 the last code, and a bound
        // word of 200 is cut to 164.
        if (field.boundBy >= 0)
            last = qMin(last, qBound(field.min, int(dev.word(field.boundBy)), field.max));
        // This keeps each field to about 300 codes: for 1025..65535 the step is 64510 / 300 = 215,
        // giving 1025, 1240, …, while ranges shorter than 300 step by 1.
        const int step = qMax(1, (last - field.min) / 300);
        for (int code = field.min; code <= last; code += step)
            list << code;
        // The last code is appended because the stepping may pass it by; when a step lands on it
        // exactly, it is simply checked twice.
        list << last;
        // The off code is tested on its own, apart from the min..max walk.
        if (field.offCode >= 0)
            list << field.offCode;
        break;
    }
    case SettingField::Kind::Choice:
        // A choice yields the stored code of each of its items.
        for (const auto &item : field.items)
            list << item.first;
        break;
    case SettingField::Kind::Flag:
        // Flag codes are already in their bit position, 0 or the whole mask, which is why setCode
        // ORs them in unshifted.
        list << 0 << field.mask;
        break;
    case SettingField::Kind::Hex:
        // The last code is the largest value the mask holds once shifted down to bit 0: mask
        // 0xFF00 gives 0xFF. On narrow masks setCode cuts 0x5A down to the mask's width.
        list << 0 << 1 << 0x5A << (field.mask >> std::countr_zero(field.mask));
        break;
    // Other kinds yield no codes, so everyValueReadsBackAsItsCode checks nothing for them.
    default:
        break;
    }
    return list;
}

// Writes a raw code into the field's bits of its word and leaves the word's other bits as they
// were.
void setCode(TDev &dev, const SettingField &field, int code)
{
    if (field.kind == SettingField::Kind::Flag) {
        dev.setWord(field.offset, quint16((dev.word(field.offset) & ~field.mask) | code));
        return;
    }
    // Non-flag codes are shifted up to the mask's lowest set bit and cut to the mask: mask 0x0F00
    // and code 0x5A give 0x5A00 & 0x0F00 = 0x0A00.
    const quint16 bits = quint16((code << std::countr_zero(field.mask)) & field.mask);
    dev.setWord(field.offset, quint16((dev.word(field.offset) & ~field.mask) | bits));
}

// The images whose settings differ: each model new, and with each radio interface type that has its own.
QList<TDev> variants()
{
    QList<TDev> images;
    // Two models times three types give six images.
    for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
        for (const quint16 type : {0, 1, 4}) {
            TDev dev = newImage(model);
            // The same type code goes into words 4 and 30; word 4 holds radio.1.type, as the rows
            // of storedValuesBeyondTheWindowShowAsTheWindowSavesThem show.
            dev.setWord(4, type);
            dev.setWord(30, type);
            images << dev;
        }
    }
    return images;
}
} // namespace

class TestSettingsDescription : public QObject
{
    Q_OBJECT

private slots:
    void keysAreLowercasePathsUnderTheirGroup()
    {
        // The first segment starts with a lowercase letter, and at least one dotted segment must
        // follow; segments may be digits, so counted paths such as ip_channel.3 match.
        static const QRegularExpression Path(QStringLiteral("^[a-z][a-z0-9_]*(\\.[a-z0-9_]+)+$"));
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            const SettingsDescription &description = SettingsDescription::of(model);
            QSet<QString> keys;
            for (const SettingField &field : description.fields()) {
                QVERIFY2(Path.match(field.key).hasMatch(), qPrintable(field.key));
                // A key may appear only once within a model.
                QVERIFY2(!keys.contains(field.key), qPrintable(field.key));
                keys.insert(field.key);
                // Each key must lie under the key of the group the description puts it in.
                QVERIFY(field.key.startsWith(description.group(field).key + u'.'));
                QVERIFY(!field.label.isEmpty());
            }
        }
        // The keys the tree counts from 1, and the ones a model has alone.
        QVERIFY(SettingsDescription::of(TDev::ModelLT).find("ip_channel.3.remote_port"));
        // remote_port exists for LT only and additional_line_db for NT only;
        // keysOfTheOtherModelAreNamedSo relies on such one-model keys.
        QVERIFY(!SettingsDescription::of(TDev::ModelNT).find("ip_channel.3.remote_port"));
        QVERIFY(SettingsDescription::of(TDev::ModelNT).find("input.1.additional_line_db"));
        QVERIFY(SettingsDescription::of(TDev::ModelLT).find("codec.register.5"));
        // named() matches whole path segments: ip_channel.3 holds 23 fields on LT and 20 on NT,
        // and the partial segment ip_chan matches nothing.
        QCOMPARE(SettingsDescription::of(TDev::ModelLT).named("ip_channel.3").size(), 23);
        QCOMPARE(SettingsDescription::of(TDev::ModelNT).named("ip_channel.3").size(), 20);
        QVERIFY(SettingsDescription::of(TDev::ModelLT).named("ip_chan").isEmpty());
    }

    void settingsShareNoBit()
    {
        // For each variant, no bit may belong to two settings that apply to that image.
        for (const TDev &dev : variants()) {
            const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
            // One ownership mask for each 16-bit word, indexed by byte offset / 2.
            std::array<quint16, TDev::Size / 2> owned{};
            for (const SettingField &field : description.fields()) {
                // Fields that don't apply to this image are left out, so settings that never apply
                // together may reuse bits.
                if (!description.applies(field, dev))
                    continue;
                // bits() can list several words for one field, and each of them is checked.
                for (const auto &[offset, mask] : SettingValue::bits(field)) {
                    QVERIFY2(!(owned[offset / 2] & mask), qPrintable(field.key));
                    owned[offset / 2] |= mask;
                }
            }
        }
    }

    void everyValueReadsBackAsItsCode()
    {
        // A fixed seed gives the same random images on every run.
        RandomSettings random(21);
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            const TDev base = random.image(model);
            const SettingsDescription &description = SettingsDescription::of(model);
            for (const SettingField &field : description.fields()) {
                if (!description.applies(field, base))
                    continue;
                for (const int code : codes(base, field)) {
                    // Each code is written raw, read as text, then written as text into another
                    // copy; the text must read back unchanged and, flags aside, store the same raw
                    // bits.
                    TDev dev = base;
                    setCode(dev, field, code);
                    const QString text = SettingValue::text(dev, field);
                    TDev other = base;
                    // Randomizing the field in the target first makes write set all of the field's
                    // bits, instead of passing because the old content already matched.
                    random.randomize(other, field);
                    // write returns an empty string on success and the refusal text otherwise.
                    QCOMPARE(SettingValue::write(other, field, text), QString());
                    QCOMPARE(SettingValue::text(other, field), text);
                    // A flag on may be stored with either of its bits.
                    QVERIFY2(field.kind == SettingField::Kind::Flag ||
                                 SettingValue::stored(other, field) == SettingValue::stored(dev, field),
                             qPrintable(field.key + " = " + text));
                }
            }
        }
    }

    void writingChangesOnlyTheSettingsBits()
    {
        RandomSettings random(7);
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            const SettingsDescription &description = SettingsDescription::of(model);
            // Every byte is random except the model word, so applies() and write meet values
            // beyond any window.
            TDev noise{};
            for (quint8 &byte : noise.bytes)
                byte = quint8(random.random.bounded(256));
            noise.setWord(TDev::IdentityOffset, model);
            const TDev valid = random.image(model);
            for (const SettingField &field : description.fields()) {
                // Whether a field applies is judged on the noise image itself, the image the write
                // then goes into.
                if (!description.applies(field, noise) || field.kind == SettingField::Kind::Text)
                    continue;
                TDev dev = noise;
                // The text comes from a valid image, so the write must be accepted even over
                // noise.
                QCOMPARE(SettingValue::write(dev, field, SettingValue::text(valid, field)), QString());
                for (int offset = 0; offset < TDev::Size; offset += 2) {
                    // mask gathers the field's bits at this offset and is 0 for words the field
                    // doesn't use; every other bit must equal the noise.
                    quint16 mask = 0;
                    for (const auto &[at, bits] : SettingValue::bits(field))
                        mask |= at == offset ? bits : 0;
                    QVERIFY2((dev.word(offset) & ~mask) == (noise.word(offset) & ~mask), qPrintable(field.key));
                }
            }
        }
    }

    void storedValuesBeyondTheWindowShowAsTheWindowSavesThem_data()
    {
        // Each row stores a raw word that the window's range doesn't hold and expects the text the
        // window would save for it.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("shown");
        const int lt = TDev::ModelLT;
        const int nt = TDev::ModelNT;
        // T0 stored as 200 ticks is past the 164-tick top, so it shows 164 × 31.25 = 5125.
        QTest::newRow("T0 beyond 164 ticks") << lt << "ip_channel.1.t0_ms" << 304 << 200 << "5125";
        // Zero ticks lie below the range and show the lowest step, 31.25.
        QTest::newRow("T1 of 0 ticks") << lt << "ip_channel.1.t1_ms" << 306 << 0 << "31.25";
        QTest::newRow("N1 code 40") << lt << "ip_channel.1.n1_bytes" << 296 << 40 << "512";
        QTest::newRow("N1 code 1") << lt << "ip_channel.1.n1_bytes" << 296 << 1 << "64";
        // Port 0 shows 1025, the low end of the 1025..65535 that the refusal rows name.
        QTest::newRow("port 0") << lt << "ip_channel.1.port" << 286 << 0 << "1025";
        // Only the low byte, 0x40 = 64, is the TTL; the high byte 0x02 is not read.
        QTest::newRow("TTL high byte") << lt << "ip_channel.1.ttl" << 292 << 0x0240 << "64";
        QTest::newRow("line code 12") << nt << "input.1.additional_line_db" << 96 << 0x1664 << "-12";
        QTest::newRow("line not connected") << lt << "input.1.main_line_db" << 98 << 0x12FF << "Откл.";
        QTest::newRow("gain code 125") << lt << "input.1.gain_db" << 100 << 0x107D << "59.5";
        QTest::newRow("attenuation step 127") << lt << "output.1.receiver_1.level_db" << 132 << 0x5C7F << "Откл.";
        QTest::newRow("amplifier gain 15") << lt << "output.1.amplifier_gain_db" << 140 << 0x5DF9 << "9";
        QTest::newRow("radio type 9") << lt << "radio.1.type" << 4 << 9 << "Отключен";
        QTest::newRow("rate 12") << lt << "encoder.1.rate" << 204 << 12 << "18.2 кбит/с";
        QTest::newRow("packet code 12") << lt << "encoder.1.packet_ms" << 206 << 12 << "160";
        QTest::newRow("decoder length 12") << lt << "decoder.1.length_ms" << 224 << 12 << "180";
        // A gpio mode code reads differently per model and port: 3 is Отключен on NT, while LT
        // port 1 takes only Отключен and Вход, so 2 and 3 both show Вход there, and LT port 2
        // shows code 1 as Выход.
        QTest::newRow("NT port mode 3") << nt << "gpio.1.mode" << 702 << 3 << "Отключен";
        QTest::newRow("LT port 1 mode 2") << lt << "gpio.1.mode" << 702 << 2 << "Вход";
        QTest::newRow("LT port 1 mode 3") << lt << "gpio.1.mode" << 702 << 3 << "Вход";
        QTest::newRow("LT port 2 mode 1") << lt << "gpio.2.mode" << 706 << 1 << "Выход";
        QTest::newRow("poll 150 ticks") << lt << "gpio.1.poll_ms" << 704 << 150 << "3125";
        QTest::newRow("LT matrix radio 2") << lt << "mux.1.radio" << 318 << 1 << "Нет";
        QTest::newRow("matrix 7") << nt << "mux.1.audio" << 320 << 7 << "Нет";
        QTest::newRow("modulation 0x1234") << lt << "amplifier.modulation" << 194 << 0x1234 << "СДМ";
        // With both voice flags set, the field shows a single choice text.
        QTest::newRow("both voice flags") << lt << "encoder.1.voice_control" << 202 << 6 << "Режим VBR";
        QTest::newRow("serial 1234") << lt << "identifiers.serial_number" << 804 << 1234 << "1000";
    }

    void storedValuesBeyondTheWindowShowAsTheWindowSavesThem()
    {
        QFETCH(int, model);
        QFETCH(QString, key);
        QFETCH(int, offset);
        QFETCH(int, word);
        QFETCH(QString, shown);
        // Each row changes one word of a new image, so every other word keeps the model's
        // defaults.
        TDev dev = newImage(quint16(model));
        dev.setWord(offset, quint16(word));
        QCOMPARE(SettingValue::text(dev, fieldOf(quint16(model), key)), shown);
    }

    void t2IsShownAtMostT1()
    {
        TDev dev = newImage(TDev::ModelLT);
        dev.setWord(306, 4); // T1 125 ms
        dev.setWord(308, 9); // T2 281.25 ms
        // T1 at 4 × 31.25 = 125 ms is below T2's 9 × 31.25 = 281.25, so T2 shows 125, and a write
        // above T1 is refused with 125 as the upper end.
        QCOMPARE(SettingValue::text(dev, fieldOf(TDev::ModelLT, "ip_channel.1.t2_ms")), "125");
        QCOMPARE(SettingValue::write(dev, fieldOf(TDev::ModelLT, "ip_channel.1.t2_ms"), "156.25"),
                 "\"156.25\" is not allowed (allowed: 31.25..125 мс in steps of 31.25)");
    }

    void refusalsNameWhatIsAllowed_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        const int lt = TDev::ModelLT;
        const int nt = TDev::ModelNT;
        QTest::newRow("port") << lt << "ip_channel.3.remote_port"
                              << "70000"
                              << "\"70000\" is not allowed (allowed: 1025..65535)";
        // A value that isn't a number gets the same range message as one that is out of range.
        QTest::newRow("port text") << lt << "ip_channel.3.port"
                                   << "port"
                                   << "\"port\" is not allowed (allowed: 1025..65535)";
        // 380 is not a step of 31.25: 12 steps make 375 and 13 make 406.25.
        QTest::newRow("timer off the step") << lt << "ip_channel.1.t3_ms"
                                            << "380"
                                            << "\"380\" is not allowed (allowed: 31.25..5125 мс in steps of 31.25)";
        QTest::newRow("item") << lt << "radio.1.type"
                              << "GM"
                              << "\"GM\" is not allowed (allowed: \"Простой 1xN\", \"MOTOROLA GM 1x1\", "
                                 "\"MOTOROLA CM 1xN\", \"MOTOROLA DM 1xN\", \"Отключен\")";
        QTest::newRow("LT port item") << lt << "gpio.1.mode"
                                      << "Выход"
                                      << "\"Выход\" is not allowed (allowed: \"Отключен\", \"Вход\")";
        // -13.5 lies on the 1.5 step but beyond -12.
        QTest::newRow("line") << nt << "input.2.additional_line_db"
                              << "-13.5"
                              << "\"-13.5\" is not allowed (allowed: 0..-12 дБ in steps of 1.5, or Откл.)";
        QTest::newRow("attenuation") << lt << "recorder.receiver_1.level_db"
                                     << "-19"
                                     << "\"-19\" is not allowed (allowed: one of 0, -0.5, -1, ..., -78.3 дБ, or Откл.)";
        QTest::newRow("attack") << lt << "input.1.attack_ms"
                                << "30"
                                << "\"30\" is not allowed (allowed: one of 7, 14, 28, 56, 112, 224, 448, 896 мс)";
        // 224 is above the 223 cap on the first number.
        QTest::newRow("address") << lt << "ip_channel.1.ip"
                                 << "224.1.1.1"
                                 << "\"224.1.1.1\" is not allowed (allowed: an IPv4 address a.b.c.d, the first "
                                    "number at most 223, the others at most 255)";
        QTest::newRow("flag") << lt << "ip_channel.1.enabled"
                              << "yes"
                              << "\"yes\" is not allowed (allowed: on or off)";
        QTest::newRow("register") << lt << "codec.register.5"
                                  << "0x100"
                                  << "\"0x100\" is not allowed (allowed: 0x0..0xFF)";
        QTest::newRow("date") << lt << "identifiers.production_date"
                              << "31.02.2025"
                              << "\"31.02.2025\" is not allowed (allowed: a date as DD.MM.YYYY)";
        // Characters outside Windows-1251 are refused, and so is an unterminated quote, with the
        // same message.
        QTest::newRow("description") << lt << "identifiers.description"
                                     << "\"日本\""
                                     << "\"\"日本\"\" is not allowed (allowed: a text of at most 199 characters of "
                                        "Windows-1251, in double quotes)";
        QTest::newRow("unterminated") << lt << "identifiers.description"
                                      << "\"open"
                                      << "\"\"open\" is not allowed (allowed: a text of at most 199 characters of "
                                         "Windows-1251, in double quotes)";
    }

    void refusalsNameWhatIsAllowed()
    {
        QFETCH(int, model);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        TDev dev = newImage(quint16(model));
        // The copy shows that a refused write leaves every byte of the image unchanged.
        const TDev before = dev;
        QCOMPARE(SettingValue::write(dev, fieldOf(quint16(model), key), value), refusal);
        QVERIFY(std::memcmp(dev.bytes, before.bytes, TDev::Size) == 0);
    }

    void keysOfTheOtherModelAreNamedSo()
    {
        // unknownKey tells a key the other model has apart from one that no model has: neither
        // model has ip_channel.9.
        QCOMPARE(SettingsChange::unknownKey("ip_channel.1.remote_ip", TDev::ModelNT),
                 "ip_channel.1.remote_ip does not apply to the T-530NT");
        QCOMPARE(SettingsChange::unknownKey("ip_channel.9.ip", TDev::ModelNT), "unknown key \"ip_channel.9.ip\"");
        QString why;
        const TDev dev = newImage(TDev::ModelLT);
        // With a reason string passed, applies() explains why a field is out: radio.2.volume needs
        // radio.2.type to be MOTOROLA GM 1x1, which the new LT image doesn't have.
        QVERIFY(!SettingsDescription::of(TDev::ModelLT).applies(fieldOf(TDev::ModelLT, "radio.2.volume"), dev, &why));
        QCOMPARE(why, "it applies only while radio.2.type is \"MOTOROLA GM 1x1\"");
    }

    void textsTakeQuotesAndEscapes()
    {
        TDev dev = newImage(TDev::ModelLT);
        const SettingField &description = fieldOf(TDev::ModelLT, "identifiers.description");
        // The escapes \", \r, \n, \t and \x01 read back in the same escaped form, inside quotes.
        QCOMPARE(SettingValue::write(dev, description, "\"Пульт \\\"2\\\"\\r\\nЭтаж\\t3\\x01\""), QString());
        QCOMPARE(SettingValue::text(dev, description), "\"Пульт \\\"2\\\"\\r\\nЭтаж\\t3\\x01\"");
        // Text given without quotes is accepted too and is shown quoted afterwards.
        QCOMPARE(SettingValue::write(dev, description, "без кавычек"), QString());
        QCOMPARE(SettingValue::text(dev, description), "\"без кавычек\"");
    }
};

QTEST_GUILESS_MAIN(TestSettingsDescription)
#include "tst_settingsdescription.moc"
