/*
 * Edits one IP channel's link block: its addresses, ports, TOS and TTL, the counters N0..N3, the
 * window K, the timers T0..T3 in 31.25 ms ticks, and a flags word. load fills the form and writes
 * capped values back into the working copy when a word is out of range. store checks the dotted
 * addresses first and stops at the first field over its limit, showing a message. Only then does
 * it write the other words and derive the loss word from T3 and N3. The slots keep dependent
 * widgets in step: the enable state, N1's rounding, T2's bound by T1, the T1 label and the shown
 * loss time.
 */
#include "wlink.h"

#include "blockwords.h"
#include "controllermodel.h"
#include "prompts.h"
#include "settingdefaults.h"
#include "ui_wlink.h"

#include <QMessageBox>
#include <QPushButton>
#include <array>

namespace {
// Timers are stored as tick counts 0..255, so the longest is 255 × 31.25 = 7968.75 ms.
constexpr double TickMs = 31.25;
constexpr int MaxTicks = 255;
constexpr int MaxByte = 255;
// N1 is stored as a code 0..31 and shown as (code + 1) × 16, which spans 16..512.
constexpr int MaxN1Code = 31;
constexpr int N1Step = 16;
constexpr int MaxWindow = 32;
constexpr int HostLimit = 223; // class A to C: no multicast or reserved first octet
constexpr int MaskLimit = 255;
constexpr int FieldWidth = 4; // three digits and the dot, as the input mask lays them out
// Bits of the Flags word, which store rebuilds whole from the three check boxes.
constexpr int Acknowledge = 1;
constexpr int AdaptiveTimers = 2;
constexpr int Enabled = 4;

// Word indexes in the block; each address takes two words, so Gate is 0..1, Mask 2..3, Ip 4..5 and
// DstIp 6..7.
enum Word {
    Gate = 0,
    Mask = 2,
    Ip = 4,
    DstIp = 6,
    Port = 8,
    DstPort = 9,
    Tos = 10,
    Ttl = 11,
    N0 = 12,
    N1 = 13,
    N2 = 14,
    N3 = 15,
    K = 16,
    T0 = 17,
    T1 = 18,
    T2 = 19,
    T3 = 20,
    Loss = 21,
    Flags = 22,
};

// The form holds the label of fixed timers.
const QString T1Adaptive =
    QStringLiteral("Максимальный период повторения не подтвержденных пакетов, Т1[31..5156] мсек.");

quint16 ticks(double ms)
{
    // Truncates and then caps: 1000 ms gives 32 ticks, while 10000 ms gives 320, which is capped
    // to 255.
    return quint16(qMin(int(ms / TickMs), MaxTicks));
}

// The four fields of a dotted address, read left to right; the blanks of the input mask are ignored and
// an empty field reads as 0. The index of the first field above its limit, or -1.
int parseAddress(const QString &text, int firstLimit, std::array<int, 4> &octets)
{
    const QStringList fields = text.split(u'.');
    for (int i = 0; i < 4; ++i) {
        const QString field = i < fields.size() ? fields.at(i).trimmed() : QString();
        // Fields past the fourth are ignored, and a missing field reads as 0, like an empty one.
        octets[i] = field.isEmpty() ? 0 : field.toInt();
        if (octets[i] > (i == 0 ? firstLimit : MaxByte))
            return i;
    }
    return -1;
}
} // namespace

WLink::WLink(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, Prompts &prompts,
             QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::LinkClass>()), frame(this, *this, BlockView::Link, thread, level),
      block(block), index(index), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model))), prompts(prompts)
{
    ui->setupUi(this);
    const QStringList precedences = {tr("обычный [000]"),
                                     tr("приоритетный [001]"),
                                     tr("незамедлительно [010]"),
                                     tr("срочно [011]"),
                                     tr("сверхсрочно [100]"),
                                     tr("CRITIC/ECP [101]"),
                                     tr("межсетевое управление [110]"),
                                     tr("управление сетью [111]")};
    // Each item's data is its index, the 3-bit precedence code that load and store use as the list
    // index.
    for (int i = 0; i < precedences.size(); ++i)
        ui->boxTos->addItem(precedences.at(i), i);
    // The form's own label text is kept so that ChkTmr can put it back when adaptive timers are
    // switched off.
    t1Fixed = ui->labT1->text();

    // The frame is attached as not connected; this constructor takes no connection state.
    frame.attach(false);
    connect(&frame, &EditorFrame::reqClose, this, &WLink::reqClose);
    connect(ui->chkEn, &QCheckBox::toggled, this, &WLink::ChkEn);
    connect(ui->sN0, &QSpinBox::valueChanged, this, &WLink::SpinN0);
    connect(ui->sN1, &QSpinBox::valueChanged, this, &WLink::SpinN1);
    connect(ui->sN2, &QSpinBox::valueChanged, this, &WLink::SpinN2);
    connect(ui->sN3, &QSpinBox::valueChanged, this, &WLink::SpinN3);
    connect(ui->sK, &QSpinBox::valueChanged, this, &WLink::SpinK);
    connect(ui->chkAck, &QCheckBox::toggled, this, &WLink::ChkAck);
    connect(ui->sT0, &QDoubleSpinBox::valueChanged, this, &WLink::SpinT0);
    connect(ui->sT1, &QDoubleSpinBox::valueChanged, this, &WLink::SpinT1);
    connect(ui->sT2, &QDoubleSpinBox::valueChanged, this, &WLink::SpinT2);
    connect(ui->sT3, &QDoubleSpinBox::valueChanged, this, &WLink::SpinT3);
    connect(ui->chkTmr, &QCheckBox::toggled, this, &WLink::ChkTmr);
    ui->tabs->setCurrentWidget(ui->tab_main);
    frame.start();
}

WLink::~WLink() = default;

void WLink::ChkEn(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->sIp, ui->sMask, ui->sGate, ui->sPort, ui->sDstIp,
                                                       ui->sDstPort, ui->tab_ext, ui->tab_prt})
        w->setEnabled(on);
}

void WLink::SpinN1(int value)
{
    // Rounds down to a multiple of 16, so 40 becomes 32. The second valueChanged then carries 32,
    // which is unchanged by rounding, so the loop stops.
    ui->sN1->setValue(value / N1Step * N1Step);
}

void WLink::SpinN3(int)
{
    showLoss();
}

void WLink::SpinT1(double value)
{
    // T2 never exceeds T1.
    ui->sT2->setMaximum(value);
}

void WLink::SpinT3(double)
{
    showLoss();
}

void WLink::ChkTmr(bool on)
{
    ui->labT1->setText(on ? T1Adaptive : t1Fixed);
}

void WLink::showLoss()
{
    // The loss time is shown in seconds: T3 in ms × (N3 + 1) / 1000, so 250 ms with N3 = 3 shows
    // 1.0000.
    ui->sLost->setText(QString::number(ui->sT3->value() * (ui->sN3->value() + 1) / 1000.0, 'f', 4));
}

void WLink::showAddress(QLineEdit *edit, int word)
{
    // Each word holds two octets, high byte first: the words 0x0A00 and 0x0001 show as 10.0.0.1.
    BlockWords words(block);
    edit->setText(QStringLiteral("%1.%2.%3.%4")
                      .arg(words.high(word))
                      .arg(words.low(word))
                      .arg(words.high(word + 1))
                      .arg(words.low(word + 1)));
}

void WLink::load()
{
    BlockWords words(block);
    if (!lt) {
        // An NT channel has no remote controller and no connection-establishment period.
        for (QWidget *w :
             std::initializer_list<QWidget *>{ui->labDst, ui->labDstIp, ui->sDstIp, ui->labDstPort, ui->sDstPort})
            w->hide();
        ui->sT0->setEnabled(false);
    }
    const bool enabled = words.word(Flags) & Enabled;
    ui->chkEn->setChecked(enabled);
    // ChkEn is called directly because setChecked emits toggled only when the state changes.
    ChkEn(enabled);

    showAddress(ui->sIp, Ip);
    showAddress(ui->sMask, Mask);
    showAddress(ui->sGate, Gate);
    showAddress(ui->sDstIp, DstIp);
    ui->sPort->setValue(words.word(Port));
    ui->sDstPort->setValue(words.word(DstPort));

    // TTL is trimmed to its low byte and TOS to six bits in the working copy itself. Of the TOS
    // bits, 0..2 are the precedence and 3..5 the three check boxes.
    words.setWord(Ttl, words.word(Ttl) & 0xFF);
    ui->sTTL->setValue(words.word(Ttl));
    words.setWord(Tos, words.word(Tos) & 0x3F);
    const quint16 tos = words.word(Tos);
    ui->boxTos->setCurrentIndex(tos & 7);
    ui->chkTos3->setChecked(tos & 8);
    ui->chkTos4->setChecked(tos & 16);
    ui->chkTos5->setChecked(tos & 32);

    // The cap is written back into the block, so an out-of-range word is changed by merely opening
    // the editor.
    const auto capped = [&words](int word, int cap) {
        if (words.word(word) > cap)
            words.setWord(word, quint16(cap));
        return int(words.word(word));
    };
    ui->sN0->setValue(capped(N0, MaxByte));
    // For example, a stored code of 5 shows as (5 + 1) × 16 = 96.
    ui->sN1->setValue((capped(N1, MaxN1Code) + 1) * N1Step);
    ui->sN2->setValue(capped(N2, MaxByte));
    ui->sN3->setValue(capped(N3, MaxByte));
    ui->sK->setValue(capped(K, MaxWindow));

    ui->chkAck->setChecked(words.word(Flags) & Acknowledge);
    ui->chkTmr->setChecked(words.word(Flags) & AdaptiveTimers);

    // In this order: T1 bounds T2 before T2 is set. The bound is applied also when T1 shows the value
    // the box already had (0 or 1 tick on a fresh form), which moves nothing.
    ui->sT0->setValue(capped(T0, MaxTicks) * TickMs);
    ui->sT1->setValue(capped(T1, MaxTicks) * TickMs);
    SpinT1(ui->sT1->value());
    ui->sT2->setValue(capped(T2, MaxTicks) * TickMs);
    ui->sT3->setValue(capped(T3, MaxTicks) * TickMs);
    // showLoss is called once more because the N3 and T3 setters signal only when the value
    // changes.
    showLoss();
}

bool WLink::store()
{
    // The order in which the addresses are checked: the first refusal stops the store, the addresses
    // before it stay written.
    const Address addresses[] = {
        {ui->sIp, Ip, HostLimit},
        {ui->sDstIp, DstIp, HostLimit},
        {ui->sMask, Mask, MaskLimit},
        {ui->sGate, Gate, HostLimit},
    };
    for (const Address &address : addresses) {
        // The NT's remote controller is never shown: its stored words stay as they are.
        if (address.edit == ui->sDstIp && !lt)
            continue;
        if (!storeAddress(address))
            return false;
    }

    BlockWords words(block);
    words.setWord(Port, quint16(ui->sPort->value()));
    if (lt)
        words.setWord(DstPort, quint16(ui->sDstPort->value()));
    words.setWord(Ttl, ui->sTTL->value() & 0xFF);
    words.setWord(Tos, quint16((ui->boxTos->currentIndex() & 7) | (ui->chkTos3->isChecked() ? 8 : 0) |
                               (ui->chkTos4->isChecked() ? 16 : 0) | (ui->chkTos5->isChecked() ? 32 : 0)));
    words.setWord(N0, ui->sN0->value() & 0xFF);
    // Inverse of load: 96 / 16 − 1 gives code 5.
    words.setWord(N1, quint16(qMin(ui->sN1->value() / N1Step - 1, MaxN1Code)));
    words.setWord(N2, ui->sN2->value() & 0xFF);
    words.setWord(N3, ui->sN3->value() & 0xFF);
    words.setWord(K, quint16(qMin(ui->sK->value(), MaxWindow)));
    words.setWord(Flags, quint16((ui->chkEn->isChecked() ? Enabled : 0) | (ui->chkAck->isChecked() ? Acknowledge : 0) |
                                 (ui->chkTmr->isChecked() ? AdaptiveTimers : 0)));
    words.setWord(T0, ticks(ui->sT0->value()));
    words.setWord(T1, ticks(ui->sT1->value()));
    words.setWord(T2, ticks(ui->sT2->value()));
    words.setWord(T3, ticks(ui->sT3->value()));
    // The loss word is computed from stored ticks, not milliseconds: T3 of 8 ticks with N3 = 3
    // gives 32.
    words.setWord(Loss, quint16(words.word(T3) * (words.word(N3) + 1)));
    return true;
}

bool WLink::storeAddress(const Address &address)
{
    std::array<int, 4> octets{};
    const int bad = parseAddress(address.edit->text(), address.limit, octets);
    if (bad >= 0) {
        // A switched-off channel's addresses cannot be edited, so they never hold up a save.
        if (!address.edit->isEnabled())
            return true;
        // The message and the replacement use the address's own limit for the first field and 255
        // for the others.
        refuse(address.edit, bad, bad == 0 ? address.limit : MaxByte);
        return false;
    }
    BlockWords words(block);
    words.setWord(address.word, quint16(octets[0] << 8 | octets[1]));
    words.setWord(address.word + 1, quint16(octets[2] << 8 | octets[3]));
    return true;
}

void WLink::refuse(QLineEdit *edit, int field, int limit)
{
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr("Значение не может быть больше ") + QString::number(limit), QMessageBox::NoButton, this);
    box.addButton(tr("&Закрыть"), QMessageBox::AcceptRole);
    prompts.exec(&box);

    // Padding to four fields makes sure the refused field exists; that field is then replaced by
    // its limit.
    QStringList fields = edit->text().split(u'.');
    while (fields.size() < 4)
        fields.append(QString());
    fields[field] = QString::number(limit);
    edit->setText(fields.join(u'.'));
    ui->tabs->setCurrentWidget(ui->tab_main);
    edit->setFocus();
    // Each field starts four characters after the previous one, so field 2's three digits begin at
    // position 8.
    edit->setSelection(field * FieldWidth, 3);
}

void WLink::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::link(lt, index), BlockView::blockOffset(BlockView::Link, index));
}
