/*
 * Builds, for one controller model, the list of setting groups and fields that describe the
 * configuration image. Each field records its group, key, label, byte offset, bit mask and how its
 * stored code is shown or edited. SettingTable::build drives a Builder through a fixed sequence of
 * group calls, each followed by add calls that attach fields to the group just opened. add
 * prefixes each field's key with that group's key and records the group's index. Small factory
 * helpers fill a SettingField by kind, and with* helpers set one more property on a copy. Fields
 * whose condition ties them to the other model are dropped, so the two models get different lists.
 */
#include "settingtable.h"

#include "controllermodel.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QStringList>
#include <array>

namespace {
using Kind = SettingField::Kind;
using Condition = SettingField::Condition;
using Follow = SettingField::Follow;
using Items = QList<std::pair<int, QString>>;

const QString Ms = QStringLiteral("мс");
const QString Db = QStringLiteral("дБ");
// One timer tick in milliseconds; timer() uses it as the scale, so a stored code of 8 ticks shows
// as 250 ms.
constexpr double TickMs = 31.25;
constexpr int MaxTicks = 164; // 5156 ms is the timers' largest value: 164 whole ticks
// First-octet limit for host addresses (IP, gateway, remote IP); subnet masks get 255 instead.
constexpr int HostLimit = 223;

// Where the blocks lie in the image.
constexpr int RadioOffset = 4;
// Blocks that repeat lie at Offset + Size × index; for example the second channel's block starts
// at 270 + 54 = 324.
constexpr int RadioSize = 26;
constexpr int CodecOffset = 56;
constexpr int InputOffset = 96;
constexpr int InputSize = 18;
constexpr int OutputOffset = 132;
constexpr int OutputSize = 10;
constexpr int AmpOffset = 192;
constexpr int SelectorOffset = 196;
constexpr int RecorderLevelOffset = 172;
constexpr int EncoderOffset = 202;
constexpr int EncoderSize = 10;
constexpr int DecoderOffset = 222;
constexpr int DecoderSize = 6;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
constexpr int GpioOffset = 702;
constexpr int GpioSize = 4;
constexpr int MacOffset = 710;
constexpr int PhyOffset = 734;
// Count of IP channels, used both by the channel loop in build and by the mux group.
constexpr int Channels = 8;

// Byte offset of 16-bit word n of a block: word(324, 4) is 332, the second channel's IP address.
constexpr int word(int blockOffset, int n)
{
    return blockOffset + 2 * n;
}

// The common part of every field; the default mask 0xFFFF takes the whole word.
SettingField field(Kind kind, const QString &label, int offset, quint16 mask = 0xFFFF)
{
    SettingField f;
    f.kind = kind;
    f.label = label;
    f.offset = offset;
    f.mask = mask;
    return f;
}

// A numeric field shown as base + scale × code, as the noise cut-off rule below bears out (base
// -28, scale -2). min and max bound the stored code, not the shown value.
SettingField number(const QString &label, int offset, quint16 mask, int min, int max, double scale = 1, double base = 0,
                    const QString &unit = {})
{
    SettingField f = field(Kind::Number, label, offset, mask);
    f.min = min;
    f.max = max;
    f.scale = scale;
    f.base = base;
    f.unit = unit;
    return f;
}

// Codes 0 .. table size - 1, each shown as its entry.
SettingField tabled(const QString &label, int offset, quint16 mask, const QList<double> &table, const QString &unit)
{
    // The range is the table's indices, so a table of 8 entries accepts codes 0..7, and the code
    // picks the entry shown.
    SettingField f = number(label, offset, mask, 0, int(table.size()) - 1, 1, 0, unit);
    f.table = table;
    return f;
}

// Timers take the whole word, counted in ticks of TickMs and shown in milliseconds.
SettingField timer(const QString &label, int offset, int min, int max)
{
    return number(label, offset, 0xFFFF, min, max, TickMs, 0, Ms);
}

// Item values are the list positions 0, 1, 2 and so on. fallbackLast makes a stored code with no
// item show as the last item.
SettingField choice(const QString &label, int offset, quint16 mask, const QStringList &texts, bool fallbackLast)
{
    SettingField f = field(Kind::Choice, label, offset, mask);
    for (int i = 0; i < texts.size(); ++i)
        f.items.append({i, texts[i]});
    f.fallbackLast = fallbackLast;
    return f;
}

// inverted is kept on the field; the input amplifier flag is the only one built with it here.
SettingField flag(const QString &label, int offset, quint16 mask, bool inverted = false)
{
    SettingField f = field(Kind::Flag, label, offset, mask);
    f.inverted = inverted;
    return f;
}

// firstOctetLimit caps the address's first octet: HostLimit for hosts, 255 for masks.
SettingField address(const QString &label, int offset, int firstOctetLimit)
{
    SettingField f = field(Kind::Address, label, offset);
    f.firstOctetLimit = firstOctetLimit;
    return f;
}

// digits sets how many hex digits the field has: 4 for a full word, 2 for the codec's byte
// registers.
SettingField hex(const QString &label, int offset, quint16 mask, int digits, bool padded = true)
{
    SettingField f = field(Kind::Hex, label, offset, mask);
    f.digits = digits;
    f.padded = padded;
    return f;
}

// Each with* helper takes the field by value and returns the changed copy, so the calls nest
// around a factory call.
SettingField withCondition(SettingField f, Condition condition)
{
    f.condition = condition;
    return f;
}

SettingField withFollow(SettingField f, Follow follow)
{
    f.follow = follow;
    return f;
}

SettingField readOnly(SettingField f)
{
    f.readOnly = true;
    return f;
}

SettingField withOff(SettingField f, int offCode)
{
    f.offCode = offCode;
    return f;
}

// The tables behind the input window's read-only fields and dials.
QList<double> doubling(double first, double cap)
{
    // Eight codes, each twice the one before and capped. doubling(50, 4000) gives 50, 100, 200,
    // 400, 800, 1600 and 3200, then 4000 instead of 6400.
    QList<double> values;
    for (int code = 0; code < 8; ++code)
        values << qMin(first * (1 << code), cap);
    return values;
}

// Detection delays below half a millisecond are shown as 0; past 32 ms noise detection grows by 64 ms.
QList<double> detection(int codes)
{
    // Codes 0..7 give 0.25 × 2^code ms and later codes 64 × (code − 7). Code 0 is 0.25 and shows
    // as 0, code 7 is 32, code 8 is 64 and code 31 is 1536. The signal delay uses only the first
    // 8.
    QList<double> values;
    for (int code = 0; code < codes; ++code) {
        const double ms = code < 8 ? 0.25 * (1 << code) : 64.0 * (code - 7);
        values << (ms < 0.5 ? 0 : ms);
    }
    return values;
}

// The codec's attenuation steps in dB as the level fields show them (single precision, as the codec's
// own table); steps 104..117 leave the half-decibel scale, step 118 is "Откл.".
QList<double> attenuation()
{
    // Fourteen entries that become steps 104..117, after the computed ones.
    static const std::array<float, 14> LowSteps = {-52.2f, -52.7f, -53.7f, -54.2f, -55.3f, -56.7f, -58.3f,
                                                   -60.2f, -62.7f, -64.3f, -66.2f, -68.7f, -72.2f, -78.3f};
    QList<double> values;
    // Step s is -(s × 0.5 + correction), with the correction growing by 0.1 at steps 38, 72 and
    // 99: step 40 gives -20.1 and step 100 gives -50.3. The arithmetic is done in float and
    // widened afterwards, so the doubles carry single-precision rounding.
    for (int step = 0; step < 104; ++step) {
        const float correction = step < 38 ? 0.0f : step < 72 ? 0.1f : step < 99 ? 0.2f : 0.3f;
        values << double(0.0f - (step * 0.5f + correction));
    }
    for (const float db : LowSteps)
        values << double(db);
    // Index 118, the table's 119th entry. signalLevels marks code 118 as the off code, so this
    // value is never shown as a number.
    values << 0; // the off step, shown by its text
    return values;
}

// Sixty-four entries, one per code of the amplifier's six-bit gain field (mask 0x3F00).
const QList<double> AmpGainDb = {
    -141.5, -72.8, -70.3, -66.8, -64.3, -60.8, -58.3, -54.7, -52.2, -48.7, -46.2, -42.7, -40.2, -36.7, -34.2, -30.6,
    -28.1,  -25.6, -23.7, -22.1, -19.6, -17.6, -16,   -13.4, -11.5, -9.8,  -7.2,  -5.2,  -3.5,  -1.6,  0.3,   2.5,
    3.6,    4.6,   5.6,   6.9,   8,     9.1,   10.1,  11.1,  12.9,  14,    15,    16.6,  18.1,  19.5,  20.5,  21.2,
    21.6,   22,    22.4,  22.9,  23.4,  23.9,  24.4,  24.9,  25.4,  25.9,  26.5,  27,    27.6,  28.2,  28.8,  29.5,
};

// Appends groups and fields to two lists held by reference from the caller of SettingTable::build;
// it reads the model once, as lt.
class Builder
{
public:
    Builder(quint16 model, QList<SettingGroup> &groups, QList<SettingField> &fields)
        : lt(ControllerModel::isLT(model)), groups(groups), fields(fields)
    {}

    // The new group becomes the target of every following add until the next group call.
    void group(const QString &key, const QString &name, SettingGroup::Section section,
               BlockView::Kind kind = BlockView::Link, int index = 0)
    {
        groups.append({key, name, section, kind, index});
    }

    // A field of the last group, left out where its model has none.
    void add(const QString &key, SettingField f)
    {
        // GmRadio fields count as T-530LT only and SimpleRadio fields as T-530NT only; fields with
        // any other condition go to both models.
        const bool ltField = f.condition == Condition::LtOnly || f.condition == Condition::GmRadio;
        const bool ntField = f.condition == Condition::NtOnly || f.condition == Condition::SimpleRadio;
        if ((ltField && !lt) || (ntField && lt))
            return;
        // Keys are the group key, a dot, then the field's own key, e.g. "ip_channel.2.port". A
        // group must exist before the first add, since constLast on an empty list is not allowed.
        f.key = groups.constLast().key + u'.' + key;
        // The index of the group just appended, which is why fields must follow their group.
        f.group = int(groups.size()) - 1;
        fields.append(f);
    }

    void identity();
    void identifiers();
    void channel(int c);
    void mux();
    void mac();
    void phy();
    void codec();
    void radio(int r);
    void input(int k);
    void output(int k);
    void encoder(int r);
    void decoder(int c);
    void gpio(int p);
    void amplifier();
    void recorder();

private:
    void signalLevels(int offset);

    const bool lt;
    QList<SettingGroup> &groups;
    QList<SettingField> &fields;
};

void Builder::identity()
{
    group(QStringLiteral("identity"), QStringLiteral("Информация"), SettingGroup::Identity);
    // Built with field() rather than choice(), so its items carry the TDev model numbers instead
    // of positions.
    SettingField model = field(Kind::Choice, QStringLiteral("Модель"), TDev::IdentityOffset);
    model.items = {{TDev::ModelLT, QStringLiteral("T-530LT")}, {TDev::ModelNT, QStringLiteral("T-530NT")}};
    add(QStringLiteral("model"), readOnly(model));
    add(QStringLiteral("software_version"),
        readOnly(field(Kind::Version, QStringLiteral("Версия ПО"), TDev::IdentityOffset + 2)));
    add(QStringLiteral("processor_id"),
        readOnly(hex(QStringLiteral("Процессор ID"), TDev::IdentityOffset + 12, 0xFFFF, 4, false)));
    add(QStringLiteral("processor_serial"),
        readOnly(field(Kind::ProcessorSerial, QStringLiteral("Процессор S/N"), TDev::IdentityOffset + 4)));
}

void Builder::identifiers()
{
    group(QStringLiteral("identifiers"), QStringLiteral("Информация"), SettingGroup::Identifiers);
    const int block = TDev::IdentifiersOffset;
    // Range 0..1000; DerivedMac marks the serial number as a value that another value follows.
    add(QStringLiteral("serial_number"),
        withFollow(number(QStringLiteral("Сер. номер"), block + 6, 0xFFFF, 0, 1000), Follow::DerivedMac));
    add(QStringLiteral("production_date"), field(Kind::Date, QStringLiteral("Дата"), block + 8));
    // The label's first letter is Cyrillic, the rest Latin, as the information window has it.
    add(QStringLiteral("mac"), field(Kind::Mac, QStringLiteral("МAC"), block));
    add(QStringLiteral("description"), field(Kind::Text, QStringLiteral("Дополнительная информация"), block + 12));
}

void Builder::channel(int c)
{
    const int r = ChannelOffset + ChannelSize * c;
    group(QStringLiteral("ip_channel.%1").arg(c + 1), QStringLiteral("IP Канал %1").arg(c + 1), SettingGroup::Block,
          BlockView::Link, c);
    // IP is at word 4, mask at word 2 and gateway at word 0: the fields go in the window's order,
    // not the image's.
    add(QStringLiteral("ip"), address(QStringLiteral("IP-адрес"), word(r, 4), HostLimit));
    add(QStringLiteral("mask"), address(QStringLiteral("Маска подсети"), word(r, 2), 255));
    add(QStringLiteral("gateway"), address(QStringLiteral("Основной шлюз"), word(r, 0), HostLimit));
    add(QStringLiteral("port"), number(QStringLiteral("Порт"), word(r, 8), 0xFFFF, 1025, 65535));
    // enabled, ack_request and adaptive_timers share word 22, as bits 0x0004, 0x0001 and 0x0002.
    add(QStringLiteral("enabled"), flag(QStringLiteral("Разрешить соединение"), word(r, 22), 0x0004));
    // The T-530NT's channels have no remote controller.
    add(QStringLiteral("remote_ip"),
        withCondition(address(QStringLiteral("IP-адрес удалённый"), word(r, 6), HostLimit), Condition::LtOnly));
    add(QStringLiteral("remote_port"),
        withCondition(number(QStringLiteral("Порт удалённый"), word(r, 9), 0xFFFF, 1025, 65535), Condition::LtOnly));
    // TTL takes only the low byte of word 11.
    add(QStringLiteral("ttl"), number(QStringLiteral("TTL"), word(r, 11), 0x00FF, 1, 255));
    // Word 10 packs the ToS byte: precedence in bits 0..2 (eight items, one per code) and the
    // three flags below in bits 3, 4 and 5.
    add(QStringLiteral("tos_precedence"),
        choice(QStringLiteral("Предпочтения (ToS)"), word(r, 10), 0x0007,
               {QStringLiteral("обычный [000]"), QStringLiteral("приоритетный [001]"),
                QStringLiteral("незамедлительно [010]"), QStringLiteral("срочно [011]"),
                QStringLiteral("сверхсрочно [100]"), QStringLiteral("CRITIC/ECP [101]"),
                QStringLiteral("межсетевое управление [110]"), QStringLiteral("управление сетью [111]")},
               false));
    add(QStringLiteral("tos_low_delay"), flag(QStringLiteral("Малая задержка (ToS)"), word(r, 10), 0x0008));
    add(QStringLiteral("tos_high_throughput"),
        flag(QStringLiteral("Высокая пропускная способность (ToS)"), word(r, 10), 0x0010));
    add(QStringLiteral("tos_high_reliability"), flag(QStringLiteral("Высокая надежность (ToS)"), word(r, 10), 0x0020));
    add(QStringLiteral("n0"), number(QStringLiteral("Количество запросов ARP, N0"), word(r, 12), 0xFFFF, 1, 255));
    // Shown as 16 + 16 × code bytes: code 3 is 64 and code 31 is 512.
    add(QStringLiteral("n1_bytes"), number(QStringLiteral("Максимальный размер пакета, N1"), word(r, 13), 0xFFFF, 3, 31,
                                           16, 16, QStringLiteral("байт")));
    add(QStringLiteral("n2"), number(QStringLiteral("Максимальное количество попыток доставить пакет с данными, N2"),
                                     word(r, 14), 0xFFFF, 0, 255));
    // N3 and T3 both carry LossTime.
    add(QStringLiteral("n3"),
        withFollow(number(QStringLiteral("Максимальное количество попыток востановить активность соединения, N3"),
                          word(r, 15), 0xFFFF, 1, 255),
                   Follow::LossTime));
    add(QStringLiteral("k"), number(QStringLiteral("Размер буферного окна, K"), word(r, 16), 0xFFFF, 0, 32));
    add(QStringLiteral("ack_request"),
        flag(QStringLiteral("Запрос на подтверждение приема пакета"), word(r, 22), 0x0001));
    // The window's T0 has a Latin T, its T1..T3 a Cyrillic one. The T-530NT has no connection set-up period.
    add(QStringLiteral("t0_ms"),
        withCondition(timer(QStringLiteral("Период следования запросов на установление соединения, T0"), word(r, 17), 0,
                            MaxTicks),
                      Condition::LtOnly));
    add(QStringLiteral("t1_ms"),
        withFollow(timer(QStringLiteral("Период повторения не подтвержденных пакетов, Т1"), word(r, 18), 1, MaxTicks),
                   Follow::LimitsNext));
    // T2 is built apart so boundBy can point at word 18, T1's word, which T1 marks with
    // LimitsNext.
    SettingField t2 = timer(QStringLiteral("Время по истечении которого отправлется подтверждение приема пакета, Т2"),
                            word(r, 19), 1, MaxTicks);
    t2.boundBy = word(r, 18);
    add(QStringLiteral("t2_ms"), t2);
    add(QStringLiteral("t3_ms"),
        withFollow(timer(QStringLiteral("Период проверки активности соединения, Т3"), word(r, 20), 1, MaxTicks),
                   Follow::LossTime));
    add(QStringLiteral("adaptive_timers"),
        flag(QStringLiteral("Режим адаптивной установки таймеров"), word(r, 22), 0x0002));
}

void Builder::mux()
{
    group(QStringLiteral("mux"), QStringLiteral("Коммутатор"), SettingGroup::Block, BlockView::Mux, 0);
    const QString none = QStringLiteral("Нет");
    for (int c = 0; c < Channels; ++c) {
        const int r = ChannelOffset + ChannelSize * c;
        const QString channel = QStringLiteral("IP Канал %1, ").arg(c + 1);
        // The T-530LT's channels carry its first radio interface only: a stored 1 is none.
        SettingField radio = field(Kind::Choice, channel + QStringLiteral("радио"), word(r, 24));
        // Item values are explicit so that none keeps code 2 on both models.
        radio.items = lt ? Items{{0, QStringLiteral("Радио 1")}, {2, none}}
                         : Items{{0, QStringLiteral("Радио 1")}, {1, QStringLiteral("Радио 2")}, {2, none}};
        radio.fallbackLast = true;
        add(QStringLiteral("%1.radio").arg(c + 1), radio);
        add(QStringLiteral("%1.audio").arg(c + 1),
            choice(channel + QStringLiteral("аудио"), word(r, 25), 0xFFFF,
                   {QStringLiteral("Аудио 1"), QStringLiteral("Аудио 2"), none}, true));
        // Audio and GPIO take choice's positions, with 2 for none; fallbackLast shows larger codes
        // as none too.
        add(QStringLiteral("%1.gpio").arg(c + 1),
            choice(channel + QStringLiteral("GPIO"), word(r, 23), 0xFFFF,
                   {QStringLiteral("Gpio 1"), QStringLiteral("Gpio 2"), none}, true));
    }
}

void Builder::mac()
{
    group(QStringLiteral("mac"), QStringLiteral("MAC"), SettingGroup::Block, BlockView::Mac, 0);
    const char *const Registers[] = {"FFR", "FLOW", "HTH", "HTL", "VLAN", "RTP"};
    for (int n = 0; n < 12; ++n) {
        // Twelve words from MacOffset, two per register name: n / 2 picks the name and n % 2 the
        // half. For example, n = 5 is "HTL, 1" at word(710, 5) = 720.
        add(QStringLiteral("register.%1").arg(n + 1),
            hex(QStringLiteral("Регистр %1, %2").arg(QLatin1String(Registers[n / 2])).arg(n % 2), word(MacOffset, n),
                0xFFFF, 4));
    }
}

void Builder::phy()
{
    group(QStringLiteral("phy"), QStringLiteral("Драйвер"), SettingGroup::Block, BlockView::Phy, 0);
    const char *const LtNames[] = {"TXFDPR", "TXCR",  "TXQCR", "RXFDPR", "RXFCTR", "RXDTTR", "RXCR1", "RXCR2",
                                   "RXQCR",  "FCLWR", "FCHWR", "FCOWR",  "P1CR",   "P1SR",   "mISR",  "mIER"};
    const char *const NtNames[] = {"SWSCR3", "SWSCR2", "SWSCR1", "MISR1", "PHYSCR", "PBO",   "Rsrv0", "Rsrv1",
                                   "Rsrv2",  "Rsrv3",  "Rsrv4",  "Rsrv5", "Rsrv6",  "Rsrv7", "Rsrv8", "Rsrv9"};
    // Each register is the second word of a two-word slot.
    for (int i = 0; i < 16; ++i) {
        // Each register is word 2i+1 from PhyOffset: register 1 is at 736 and register 16 at 796.
        // Only the labels differ by model; keys and offsets are the same.
        add(QStringLiteral("register.%1").arg(i + 1),
            hex(QLatin1String(lt ? LtNames[i] : NtNames[i]), word(PhyOffset, 2 * i + 1), 0xFFFF, 4));
    }
}

void Builder::codec()
{
    group(QStringLiteral("codec"), QStringLiteral("Кодек"), SettingGroup::Block, BlockView::Codec, 0);
    // Words 0 and 1 are not shown by the window: the registers shown are words 2..19.
    const char *const Names[] = {"Rate",  "Clk",   "Div", "PLL J",   "PLL HD",  "PLL LD",  "PLL R",   "PLL",   "Path",
                                 "Srl A", "Srl B", "Flt", "Power 1", "Power 2", "Power 3", "Power 4", "DAC L", "DAC R"};
    // Each codec register is the low byte of its word, shown as two hex digits; register 1 is
    // word(56, 2) = 60.
    for (int n = 0; n < 18; ++n)
        add(QStringLiteral("register.%1").arg(n + 1),
            hex(QLatin1String(Names[n]), word(CodecOffset, n + 2), 0x00FF, 2));
}

void Builder::radio(int r)
{
    // Radio 2's block starts at 4 + 26 = 30.
    const int b = RadioOffset + RadioSize * r;
    group(QStringLiteral("radio.%1").arg(r + 1), QStringLiteral("Радио %1 - Параметры").arg(r + 1), SettingGroup::Block,
          BlockView::Radio, r);
    // Codes 0..4 by position; fallbackLast shows any larger code as the last item.
    add(QStringLiteral("type"),
        withFollow(
            choice(QStringLiteral("Режим интерфейса с радиостанцией"), word(b, 0), 0xFFFF,
                   {QStringLiteral("Простой 1xN"), QStringLiteral("MOTOROLA GM 1x1"), QStringLiteral("MOTOROLA CM 1xN"),
                    QStringLiteral("MOTOROLA DM 1xN"), QStringLiteral("Отключен")},
                   true),
            Follow::TypeSettings));
    // The volume fields (GmRadio) and the pin fields (SimpleRadio) go to opposite models. So the
    // pin levels in words 1..3 and the volume fields in words 1..2 never appear together.
    add(QStringLiteral("volume_control"),
        withCondition(choice(QStringLiteral("Регулировка уровня громкости"), word(b, 1), 0x0001,
                             {QStringLiteral("Радиостанцией"), QStringLiteral("Контроллером")}, false),
                      Condition::GmRadio));
    add(QStringLiteral("volume"),
        withCondition(number(QStringLiteral("Уровень Rx"), word(b, 2), 0x00FF, 0, 255), Condition::GmRadio));
    // Pins A, B, C: RADIO connector pins 2, 6, 7 on the first interface, ACCESSORY pins 2, 3, 4 on the second.
    const std::array<int, 3> pins = r == 0 ? std::array<int, 3>{2, 6, 7} : std::array<int, 3>{2, 3, 4};
    const QStringList levels = {QStringLiteral("0В / Z"), QStringLiteral("5В / Z"), QStringLiteral("0В / 5В"),
                                QStringLiteral("5В / 0В")};
    // Pin p's function is word 4+p and its level word 1+p.
    for (int p = 0; p < 3; ++p) {
        const QString pin = QStringLiteral("pin_%1.").arg(pins[p]);
        const QString label = QStringLiteral("Конт. %1, ").arg(pins[p]);
        add(pin + QStringLiteral("function"),
            withCondition(choice(label + QStringLiteral("функция"), word(b, 4 + p), 0xFFFF,
                                 {QStringLiteral("Отключен"), QStringLiteral("Управление РТТ")}, false),
                          Condition::SimpleRadio));
        // RADIO pin 7 and ACCESSORY pin 2 can only pull to ground.
        const bool groundOnly = (r == 0 && p == 2) || (r == 1 && p == 0);
        // A ground-only pin gets just the first level text, so its choice has the single code 0.
        add(pin + QStringLiteral("level"), withCondition(choice(label + QStringLiteral("лог. уровень"), word(b, 1 + p),
                                                                0xFFFF, groundOnly ? levels.mid(0, 1) : levels, false),
                                                         Condition::SimpleRadio));
    }
}

void Builder::input(int k)
{
    // Input block k starts at 96 + 18k: 114 for the second radio.
    const int b = InputOffset + InputSize * k;
    group(QStringLiteral("input.%1").arg(k + 1),
          QStringLiteral("Радио %1 - %2")
              .arg(k + 1)
              .arg(lt ? QStringLiteral("Вход микрофона") : QStringLiteral("Вход приемника")),
          SettingGroup::Block, BlockView::Input, k);
    // A line's attenuation code, 15 when the line is not connected; codes 9..14 show as the last step.
    const auto line = [](const QString &label, int offset, quint16 mask) {
        // Codes 0..8 show as 0 to -12 dB in 1.5 dB steps; code 4 is -6 dB.
        return withOff(number(label, offset, mask, 0, 8, -1.5, 0, Db), 15);
    };
    // The T-530LT's microphone input has no additional line.
    add(QStringLiteral("additional_line_db"),
        withCondition(line(QStringLiteral("Дополн."), word(b, 0), 0x0078), Condition::NtOnly));
    // Both radios' main line sits in word 1 of their block: the low nibble for the first radio,
    // the next nibble for the second.
    add(QStringLiteral("main_line_db"), line(QStringLiteral("Основной"), word(b, 1), k == 0 ? 0x000F : 0x00F0));
    add(QStringLiteral("amplifier"), flag(QStringLiteral("Усилитель"), word(b, 2), 0x0080, true));
    // gain_mode and agc_level_db share word 8 (bit 7 and bits 4..6). limiting, noise_cutoff_db and
    // noise_gate share word 4 (bit 0, bits 1..5 and bits 6..7).
    add(QStringLiteral("gain_mode"), choice(QStringLiteral("Усилитель, режим"), word(b, 8), 0x0080,
                                            {QStringLiteral("Постоянный"), QStringLiteral("АРУ")}, false));
    add(QStringLiteral("limiting"), flag(QStringLiteral("Ограничение"), word(b, 4), 0x0001));
    // Seven bits allow 0..127, capped at 119: 0 to 59.5 dB in 0.5 dB steps. It shares word 2 with
    // the amplifier's bit 7.
    add(QStringLiteral("gain_db"), number(QStringLiteral("Усиление"), word(b, 2), 0x007F, 0, 119, 0.5, 0, Db));
    add(QStringLiteral("agc_level_db"),
        tabled(QStringLiteral("Уровень выхода"), word(b, 8), 0x0070, {-5.5, -8, -10, -12, -14, -17, -20, -24}, Db));
    // Bits 1..7 of word 3, with the same 0..119 range and 0.5 dB scale.
    add(QStringLiteral("agc_max_gain_db"),
        number(QStringLiteral("Макс. усиление"), word(b, 3), 0x00FE, 0, 119, 0.5, 0, Db));
    // Three-bit codes index the eight doubling entries: attack runs 7..896 ms and decay 50..4000
    // ms.
    add(QStringLiteral("attack_ms"), tabled(QStringLiteral("Нарастание"), word(b, 5), 0x001C, doubling(7, 896), Ms));
    add(QStringLiteral("decay_ms"), tabled(QStringLiteral("Спад"), word(b, 6), 0x001C, doubling(50, 4000), Ms));
    // The noise and signal delays share word 7: five bits (0..31) index detection(32), and the low
    // three bits index detection(8).
    add(QStringLiteral("noise_detection_ms"),
        tabled(QStringLiteral("Задержка детектирования, шум"), word(b, 7), 0x00F8, detection(32), Ms));
    add(QStringLiteral("signal_detection_ms"),
        tabled(QStringLiteral("Задержка детектирования, сигнал"), word(b, 7), 0x0007, detection(8), Ms));
    // Cut-off code c is -2 x (14 + c) dB; code 0 switches it off.
    add(QStringLiteral("noise_cutoff_db"),
        withOff(number(QStringLiteral("Отсечка шума"), word(b, 4), 0x003E, 0, 31, -2, -28, Db), 0));
    // Two bits give four codes, the fourth being the off text.
    add(QStringLiteral("noise_gate"),
        choice(QStringLiteral("Порог отсечки"), word(b, 4), 0x00C0,
               {QStringLiteral("1 дБ"), QStringLiteral("2 дБ"), QStringLiteral("3 дБ"), SettingValue::OffText}, false));
}

// Lays out the five words of a level block at offset. The first four are sources, each with an on
// bit (0x0080) and a seven-bit level in the same word; the fifth is the amplifier word.
void Builder::signalLevels(int offset)
{
    const char *const Keys[] = {"receiver_1", "microphone_1", "receiver_2", "microphone_2"};
    const QString Labels[] = {QStringLiteral("Приемник 1"), QStringLiteral("Микрофон 1"), QStringLiteral("Приемник 2"),
                              QStringLiteral("Микрофон 2")};
    // Built once and shared by all four level fields.
    const QList<double> steps = attenuation();
    for (int s = 0; s < 4; ++s) {
        const QString key = QLatin1String(Keys[s]);
        add(key + QStringLiteral(".enabled"), flag(Labels[s], word(offset, s), 0x0080));
        // Codes 0..118 index attenuation(), and code 118 is the off step.
        add(key + QStringLiteral(".level_db"),
            withOff(tabled(Labels[s] + QStringLiteral(", уровень"), word(offset, s), 0x007F, steps, Db), 118));
    }
    // Bits 0 and 3 both switch the output amplifier on.
    add(QStringLiteral("amplifier"), flag(QStringLiteral("Усилитель"), word(offset, 4), 0x0009));
    // The high nibble of word 4: 0..9 dB in 1 dB steps.
    add(QStringLiteral("amplifier_gain_db"),
        number(QStringLiteral("Усилитель, усиление"), word(offset, 4), 0x00F0, 0, 9, 1, 0, Db));
}

void Builder::output(int k)
{
    // The tree's items for the output selectors; the others have none.
    QString name = QStringLiteral("Выход %1").arg(k + 1);
    // Outputs 1 and 2 are named after their radio and model. Output 3 gets a radio name only on
    // the T-530LT. Outputs 4 and 6 keep "Выход k+1".
    if (k < 2)
        name = QStringLiteral("Радио %1 - %2")
                   .arg(k + 1)
                   .arg(lt ? QStringLiteral("Выход приемника") : QStringLiteral("Выход микрофона"));
    else if (k == 2 && lt)
        name = QStringLiteral("Радио 1 - Выход гарнитуры");
    group(QStringLiteral("output.%1").arg(k + 1), name, SettingGroup::Block, BlockView::Output, k);
    // Output k's levels start at 132 + 10k: 152 for output 3 and 182 for output 6.
    signalLevels(OutputOffset + OutputSize * k);
}

void Builder::encoder(int r)
{
    // Encoder r's block starts at 202 + 10r.
    const int b = EncoderOffset + EncoderSize * r;
    group(QStringLiteral("encoder.%1").arg(r + 1), QStringLiteral("Радио %1 - Аудио кодер").arg(r + 1),
          SettingGroup::Block, BlockView::Encoder, r);
    // mode, voice_control and noise_suppressor share word 0, as bit 0, bits 1..2 and bit 3. The
    // voice field's two bits give codes 0..3; code 3 has no item and, with fallbackLast, shows as
    // the last one.
    add(QStringLiteral("mode"), choice(QStringLiteral("Режим работы"), word(b, 0), 0x0001,
                                       {QStringLiteral("Постоянный"), QStringLiteral("Управление по РТТ")}, false));
    // Both voice flags set: a VBR encoder.
    add(QStringLiteral("voice_control"),
        choice(QStringLiteral("Голосовое управление"), word(b, 0), 0x0006,
               {QStringLiteral("Отключено"), QStringLiteral("Режим VAD"), QStringLiteral("Режим VBR")}, true));
    add(QStringLiteral("noise_suppressor"), choice(QStringLiteral("Шумоподавитель"), word(b, 0), 0x0008,
                                                   {QStringLiteral("Отключен"), QStringLiteral("Включен")}, false));
    // The window's first four rates begin with a blank that lines them up; the texts here go without.
    add(QStringLiteral("rate"),
        choice(QStringLiteral("Кодирование"), word(b, 1), 0xFFFF,
               {QStringLiteral("Отключено."), QStringLiteral("6.0 кбит/с"), QStringLiteral("6.1 кбит/с"),
                QStringLiteral("7.2 кбит/с"), QStringLiteral("8.0 кбит/с"), QStringLiteral("11.0 кбит/с"),
                QStringLiteral("11.8 кбит/с"), QStringLiteral("15.0 кбит/с"), QStringLiteral("17.6 кбит/с"),
                QStringLiteral("18.2 кбит/с")},
               true));
    // Shown as code × 20 ms: 0..160 ms.
    add(QStringLiteral("packet_ms"),
        number(QStringLiteral("Длительность аудио пакета"), word(b, 2), 0xFFFF, 0, 8, 20, 0, Ms));
    // Eight bits, 7..14, of their words, giving 0..255.
    add(QStringLiteral("vad_gain"), number(QStringLiteral("Усиление VAD"), word(b, 3), 0x7F80, 0, 255));
    add(QStringLiteral("anc_gain"), number(QStringLiteral("Усиление ANC"), word(b, 4), 0x7F80, 0, 255));
}

void Builder::decoder(int c)
{
    // Decoder c's block starts at 222 + 6c.
    const int b = DecoderOffset + DecoderSize * c;
    // The tree's "Aудио декодеры" begins with a Latin A.
    group(QStringLiteral("decoder.%1").arg(c + 1), QStringLiteral("Aудио декодеры - Канал %1").arg(c + 1),
          SettingGroup::Block, BlockView::Decoder, c);
    add(QStringLiteral("mode"),
        withFollow(choice(QStringLiteral("Режим регулирования длительности буфера"), word(b, 0), 0x0001,
                          {QStringLiteral("Фиксированный"), QStringLiteral("Адаптивный")}, false),
                   Follow::BufferLength));
    // Shown as 20 + 20 × code: code 0 is 20 ms and code 8 is 180 ms. Unlike the encoder's packet
    // length, code 0 is not zero.
    add(QStringLiteral("length_ms"),
        number(QStringLiteral("Длительность буфера"), word(b, 1), 0xFFFF, 0, 8, 20, 20, Ms));
}

void Builder::gpio(int p)
{
    const int b = GpioOffset + GpioSize * p;
    group(QStringLiteral("gpio.%1").arg(p + 1), QStringLiteral("GPIO - Порт %1").arg(p + 1), SettingGroup::Block,
          BlockView::Gpio, p);
    // Built with field(), so the item values stay 0, 1 and 2 even when a T-530LT port leaves one
    // of them out.
    SettingField mode = field(Kind::Choice, QStringLiteral("Режим работы"), word(b, 0));
    mode.items = {{0, QStringLiteral("Отключен")}};
    // T-530LT port 1 gets off and input, port 2 gets off and output; T-530NT ports get all three.
    if (!lt || p == 0)
        mode.items.append({1, QStringLiteral("Вход")});
    if (!lt || p == 1)
        mode.items.append({2, QStringLiteral("Выход")});
    // A T-530LT port has one direction: any mode but off is that direction. The T-530NT shows a mode
    // it does not know as off.
    mode.fallbackLast = lt;
    add(QStringLiteral("mode"), mode);
    // 0..100 ticks, that is 0 to 3125 ms.
    add(QStringLiteral("poll_ms"), timer(QStringLiteral("Время опроса"), word(b, 1), 0, 100));
}

void Builder::amplifier()
{
    group(QStringLiteral("amplifier"), QStringLiteral("Усилитель НЧ"), SettingGroup::Block, BlockView::Amp, 0);
    // Six bits of the high byte index AmpGainDb's 64 entries.
    add(QStringLiteral("gain_db"), tabled(QStringLiteral("Усиление"), word(AmpOffset, 0), 0x3F00, AmpGainDb, Db));
    // A modulation the controller does not know is shown, and saved, as sigma-delta.
    SettingField modulation = field(Kind::Choice, QStringLiteral("Тип модуляции"), word(AmpOffset, 1));
    modulation.items = {{0xD600, QStringLiteral("СДМ")}, {0xD500, QStringLiteral("ШИМ")}};
    add(QStringLiteral("modulation"), modulation);
}

void Builder::recorder()
{
    group(QStringLiteral("recorder"), QStringLiteral("Регистратор"), SettingGroup::Block, BlockView::Record, 0);
    // "РТТ" is Cyrillic, "TX" and "RX" Latin, as the window writes them.
    const char *const Keys[] = {"mic_by_ptt", "mic_by_tx", "receiver_by_rx"};
    const QString Labels[] = {QStringLiteral("сигнал микрофона, управление по РТТ"),
                              QStringLiteral("сигнал микрофона, управление по индикатору TX"),
                              QStringLiteral("сигнал приемника, управление по индикатору RX")};
    // Word 196 + 2 × radio holds three selector bits, bits 0..2 in Keys order; "radio_2.mic_by_tx"
    // is bit 1 of word 198.
    for (int radio = 0; radio < 2; ++radio) {
        for (int bit = 0; bit < 3; ++bit) {
            add(QStringLiteral("radio_%1.%2").arg(radio + 1).arg(QLatin1String(Keys[bit])),
                flag(QStringLiteral("Радио %1, ").arg(radio + 1) + Labels[bit], word(SelectorOffset, radio),
                     quint16(1 << bit)));
        }
    }
    // RecorderLevelOffset is 132 + 10 × 4, the slot output 5 would take, which is why build makes
    // no output(4).
    signalLevels(RecorderLevelOffset);
}
} // namespace

// Appends to groups and fields without clearing them. The order of the calls is the order of the
// groups and fields, and each group index that add records depends on it.
void SettingTable::build(quint16 model, QList<SettingGroup> &groups, QList<SettingField> &fields)
{
    Builder b(model, groups, fields);
    b.identity();
    b.identifiers();
    for (int c = 0; c < Channels; ++c)
        b.channel(c);
    b.mux();
    b.mac();
    b.phy();
    b.codec();
    // For each radio: parameters, input, output and encoder, with output 3 added after the first
    // radio's output.
    for (int r = 0; r < 2; ++r) {
        b.radio(r);
        b.input(r);
        b.output(r);
        // The first radio's headset output; the second's is the recorder's level block (selector 4).
        if (r == 0)
            b.output(2);
        b.encoder(r);
    }
    // Outputs 4 and 6 come after both radios; output 5 is skipped because its levels are the
    // recorder's.
    for (const int k : {3, 5})
        b.output(k);
    for (int c = 0; c < Channels; ++c)
        b.decoder(c);
    for (int p = 0; p < 2; ++p)
        b.gpio(p);
    b.amplifier();
    // Output selector 4 is the recorder's level block: its settings are the recorder's.
    b.recorder();
}
