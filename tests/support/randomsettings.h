#pragma once

#include "settingsdescription.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QRandomGenerator>
#include <QStringList>
#include <bit>

// Header only: seeded random configuration images in which every setting holds a value its window can
// hold, written as stored codes (not through the description's text), in the description's order so
// that a radio interface's type settles which of its settings there are and T1 bounds T2.
class RandomSettings
{
public:
    explicit RandomSettings(quint32 seed) : random(seed) {}

    TDev image(quint16 model)
    {
        TDev dev = SettingsDescription::newImage(model, QDate(2025, 6, 1));
        const SettingsDescription &description = SettingsDescription::of(model);
        for (const SettingField &field : description.fields()) {
            if (field.key == QLatin1String("identity.model") || !description.applies(field, dev))
                continue;
            const TDev before = dev;
            randomize(dev, field);
            description.follow(dev, field, before);
        }
        return dev;
    }

    // A random value the field's window can hold, as its stored code.
    void randomize(TDev &dev, const SettingField &field)
    {
        switch (field.kind) {
        case SettingField::Kind::Number: {
            int last = field.max;
            if (field.boundBy >= 0)
                last = qMin(last, qBound(field.min, int(dev.word(field.boundBy)), field.max));
            int code = field.min + int(random.bounded(last - field.min + 1));
            if (field.offCode >= 0 && random.bounded(8) == 0)
                code = field.offCode;
            setCode(dev, field, code);
            break;
        }
        case SettingField::Kind::Choice:
            setCode(dev, field, field.items.at(random.bounded(int(field.items.size()))).first);
            break;
        case SettingField::Kind::Flag:
            // As the description writes it: a flag on already keeps the bits it has.
            SettingValue::write(dev, field, random.bounded(2) ? SettingValue::OnText : SettingValue::OffFlagText);
            break;
        case SettingField::Kind::Address:
            dev.setWord(field.offset, quint16(random.bounded(field.firstOctetLimit + 1) << 8 | random.bounded(256)));
            dev.setWord(field.offset + 2, quint16(random.bounded(65536)));
            break;
        case SettingField::Kind::Hex:
            setCode(dev, field, int(random.bounded(65536)));
            break;
        case SettingField::Kind::Version:
        case SettingField::Kind::ProcessorSerial:
        case SettingField::Kind::Mac:
            for (const auto &[offset, mask] : SettingValue::bits(field))
                dev.setWord(offset, quint16(random.bounded(65536)));
            break;
        case SettingField::Kind::Date:
            SettingValue::write(dev, field, QDate(2000, 1, 1).addDays(random.bounded(20000)).toString("dd.MM.yyyy"));
            break;
        case SettingField::Kind::Text:
            SettingValue::write(dev, field, SettingValue::quoted(text()));
            break;
        }
    }

    // A description of Windows-1251 characters, quotes, backslashes and line ends among them.
    QString text()
    {
        static const QString Characters = QStringLiteral("abcXYZ 019Пульт№ёЁ\"\\#=\n\r\t\u00A0\u00AB\u00BB\u2116,.;");
        QString result;
        const int length = int(random.bounded(40));
        for (int i = 0; i < length; ++i)
            result += Characters.at(random.bounded(int(Characters.size())));
        return result;
    }

    QRandomGenerator random;

private:
    static void setCode(TDev &dev, const SettingField &field, int code)
    {
        const quint16 bits = quint16((code << std::countr_zero(field.mask)) & field.mask);
        dev.setWord(field.offset, quint16((dev.word(field.offset) & ~field.mask) | bits));
    }
};
