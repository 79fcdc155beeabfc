#pragma once

#include <QList>
#include <QString>
#include <utility>

// One setting of the configuration image as the settings description lists it: its key, the label its
// window shows, where its bits lie and how its window shows and takes its value. Plain data: the
// description fills it, SettingValue reads and writes it.
struct SettingField
{
    enum class Kind {
        Number,          // a stored code shown as a number in the window's unit (scaled, or from a table)
        Choice,          // a list of the window's item texts, each with its stored code
        Flag,            // a check box: on or off
        Address,         // an IPv4 address in two words, first octets first
        Hex,             // a register shown in hexadecimal
        Version,         // the software version word: major.minor
        ProcessorSerial, // four words, each as four hexadecimal digits
        Date,            // the production date: year word, month and day bytes
        Mac,             // six bytes, first byte first
        Text,            // the description: a length byte and its Windows-1251 text
    };
    // Where the field is part of the configuration: what its window shows on each model.
    enum class Condition {
        Always,
        LtOnly,
        NtOnly,
        GmRadio,     // the T-530LT's radio interface of type "MOTOROLA GM 1x1"
        SimpleRadio, // the T-530NT's radio interface of type "Простой 1xN"
    };
    // What writing the field changes besides, as its window does on saving.
    enum class Follow {
        None,
        LimitsNext, // the next word (T2) never exceeds this one (T1)
        LossTime,   // the channel's loss detection time is T3 x (N3 + 1)
        DerivedMac, // the serial number gives the MAC address
        // The window shows the settings of a radio interface type, or the other buffer mode's length, as
        // it loaded them: from its form when it had not.
        TypeSettings,
        BufferLength,
    };

    QString key;
    QString label;
    // The window's unit ("мс", "дБ"); empty for none.
    QString unit;
    // Index of the field's group in the description.
    int group = 0;
    // Image offset of the field's (first) word or byte.
    int offset = 0;
    // The bits of the word that hold a word kind's value.
    quint16 mask = 0xFFFF;
    Kind kind = Kind::Number;
    Condition condition = Condition::Always;
    Follow follow = Follow::None;
    // Read from the controller: import sets it, set never changes it.
    bool readOnly = false;

    // Number: the codes the window can hold; a stored code outside them is shown (and saved by the
    // window) as the nearest end. A code's value is base + scale x code, or its entry of table.
    int min = 0;
    int max = 0;
    double scale = 1;
    double base = 0;
    QList<double> table;
    // A code shown as "Откл." instead of a number; -1 for none.
    int offCode = -1;
    // Image offset of a word whose shown code is this field's maximum too (T2 at most T1); -1 for none.
    int boundBy = -1;

    // Choice: the items in the window's order; a code that none has is shown as the first or last item.
    QList<std::pair<int, QString>> items;
    bool fallbackLast = false;

    // Flag: on while any of its bits is set (off while set, when inverted); on sets them all.
    bool inverted = false;

    // Address: the largest first octet the window accepts.
    int firstOctetLimit = 255;

    // Hex: digits shown, and whether leading zeros are.
    int digits = 4;
    bool padded = true;
};
