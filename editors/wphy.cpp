/*
 * Edits the PHY block through two views. Option widgets have slots that set or clear bits in the
 * model's control registers directly in the block and then call refresh. Sixteen hexadecimal line
 * edits are filled by refresh from the block and read back by store. Because every option slot
 * ends in refresh, the edits always hold the bits that store writes back. The LT keeps MDI,
 * auto-negotiation and link mode in P1CR; the NT spreads them over SWSCR1 and SWSCR3 and adds a TX
 * power register.
 */
#include "wphy.h"

#include "accesslevel.h"
#include "blockwords.h"
#include "controllermodel.h"
#include "hexword.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_wphy.h"

#include <QSignalBlocker>

namespace {
// Sixteen registers in two-word slots: 16 × 2 words × 2 bytes = 64.
constexpr int BlockSize = 64;
constexpr int Registers = 16;

// The T-530LT: everything in its port 1 control register.
constexpr int P1CR = 12;
constexpr quint16 LtAutoMdiOff = 1 << 10;
constexpr quint16 LtManualMdi = 1 << 9;
constexpr quint16 LtAutoNegotiation = 1 << 7;
constexpr int LtForcedShift = 5; // bit 5 full duplex, bit 6 100 Mbit/s
constexpr quint16 LtForced = 3 << LtForcedShift;
// The four advertisement bits of P1CR, which linkMode reads back to find the mode id.
constexpr quint16 LtAdvertised = 0xF;
// What auto-negotiation advertises for each link mode id.
constexpr quint16 LtAdvertise[4] = {0x3, 0xC, 0x5, 0xF};

// The T-530NT: its switch control registers and the TX power register.
constexpr int SWSCR3 = 0;
constexpr int SWSCR1 = 2;
constexpr int PBO = 5;
constexpr quint16 NtAutoMdi = 1 << 14;
// Two bits; manualMdi counts manual MDI as on only when both are set.
constexpr quint16 NtManualMdi = 3 << 5;
constexpr quint16 NtAutoNegotiation = 1 << 13;
constexpr int NtModeShift = 11;
// The link mode id sits in bits 11 and 12 of SWSCR1.
constexpr quint16 NtMode = 3 << NtModeShift;

const char *const LtNames[Registers] = {"TXFDPR", "TXCR",  "TXQCR", "RXFDPR", "RXFCTR", "RXDTTR", "RXCR1", "RXCR2",
                                        "RXQCR",  "FCLWR", "FCHWR", "FCOWR",  "P1CR",   "P1SR",   "mISR",  "mIER"};
const char *const NtNames[Registers] = {"SWSCR3", "SWSCR2", "SWSCR1", "MISR1", "PHYSCR", "PBO",   "Rsrv0", "Rsrv1",
                                        "Rsrv2",  "Rsrv3",  "Rsrv4",  "Rsrv5", "Rsrv6",  "Rsrv7", "Rsrv8", "Rsrv9"};
} // namespace

WPhy::WPhy(TThread *thread, const quint8 *model, quint8 *block, quint8 level, bool connected, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::PhyClass>()), frame(this, *this, BlockView::Phy, thread, level),
      block(block), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    ui->setupUi(this);
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WPhy::reqClose);

    ui->tabs->setCurrentWidget(ui->tab0);
    // The registers themselves are for the service levels; the tab stays in the window and is still
    // read on save.
    if (!AccessLevel::may(level, AccessLevel::TunePhy))
        ui->tabs->removeTab(ui->tabs->indexOf(ui->tab1));
    // Gives the four mode buttons the ids 0..3, so idPressed reports the same id that ModeAN,
    // linkMode and refresh use.
    for (int id = 0; id < 4; ++id)
        ui->modeAN->setId(findChild<QAbstractButton *>(QStringLiteral("An%1").arg(id)), id);
    if (lt) {
        ui->sPbo->hide();
        ui->Pbo->hide();
    } else {
        ui->Pbo->addItems({tr("150 м"), tr("140 м"), tr("100 м"), tr("70 м"), tr("5 м")});
    }
    for (int i = 0; i < Registers; ++i)
        findChild<QLabel *>(QStringLiteral("name_%1").arg(i))->setText(QLatin1String(lt ? LtNames[i] : NtNames[i]));

    // The option slots are connected only after frame.start, so nothing that start sets on the
    // widgets reaches them.
    frame.start();
    connect(ui->chkMDI, &QCheckBox::toggled, this, &WPhy::ChkMDI);
    connect(ui->modeMDI, &QRadioButton::toggled, this, &WPhy::ModeMDI);
    connect(ui->chkAN, &QCheckBox::toggled, this, &WPhy::ChkAN);
    connect(ui->modeAN, &QButtonGroup::idPressed, this, &WPhy::ModeAN);
    if (!lt)
        connect(ui->Pbo, &QComboBox::currentIndexChanged, this, &WPhy::ModePBO);
}

WPhy::~WPhy() = default;

quint16 WPhy::reg(int i) const
{
    // Register i lives in the second word of its slot: register 12 (P1CR), for example, is word
    // 25.
    return BlockWords(block).word(2 * i + 1);
}

void WPhy::setReg(int i, quint16 value)
{
    BlockWords(block).setWord(2 * i + 1, value);
}

void WPhy::setBits(int i, quint16 mask, bool on)
{
    // Only the bits in mask change; the rest of the register keeps its value.
    setReg(i, on ? reg(i) | mask : reg(i) & ~mask);
}

QLineEdit *WPhy::line(int i) const
{
    return findChild<QLineEdit *>(QStringLiteral("D%1").arg(i));
}

bool WPhy::autoMdi() const
{
    // On the LT the bit means auto MDI is off, hence the negation.
    return lt ? !(reg(P1CR) & LtAutoMdiOff) : reg(SWSCR1) & NtAutoMdi;
}

bool WPhy::manualMdi() const
{
    return lt ? reg(P1CR) & LtManualMdi : (reg(SWSCR3) & NtManualMdi) == NtManualMdi;
}

bool WPhy::autoNegotiation() const
{
    return lt ? reg(P1CR) & LtAutoNegotiation : reg(SWSCR1) & NtAutoNegotiation;
}

int WPhy::linkMode() const
{
    if (!lt)
        return (reg(SWSCR1) & NtMode) >> NtModeShift;
    if (!autoNegotiation())
        return (reg(P1CR) & LtForced) >> LtForcedShift;
    // With auto-negotiation on, the advertised bits give the id: 0x5 gives 2, 0xC gives 1 and 0x3
    // gives 0. Any other pattern, 0xF included, shows as 3.
    switch (reg(P1CR) & LtAdvertised) {
    case 0x5:
        return 2;
    case 0xC:
        return 1;
    case 0x3:
        return 0;
    default:
        return 3;
    }
}

void WPhy::ChkMDI(bool on)
{
    if (lt)
        setBits(P1CR, LtAutoMdiOff, !on);
    else
        setBits(SWSCR1, NtAutoMdi, on);
    refresh();
}

void WPhy::ModeMDI(bool on)
{
    if (lt)
        setBits(P1CR, LtManualMdi, on);
    else
        setBits(SWSCR3, NtManualMdi, on);
    refresh();
}

void WPhy::ChkAN(bool on)
{
    if (lt)
        setBits(P1CR, LtAutoNegotiation, on);
    else
        setBits(SWSCR1, NtAutoNegotiation, on);
    refresh();
}

void WPhy::ModeAN(int id)
{
    // Keeps id within LtAdvertise and within the two-bit mode fields.
    id %= 4;
    // On the LT the same id means the advertised modes while auto-negotiation is on, and the
    // forced bits when it is off. For example, a forced id of 3 sets bits 5 and 6: 100 Mbit/s,
    // full duplex.
    if (!lt)
        setReg(SWSCR1, quint16((reg(SWSCR1) & ~NtMode) | id << NtModeShift));
    else if (autoNegotiation())
        setReg(P1CR, quint16((reg(P1CR) & ~LtAdvertised) | LtAdvertise[id]));
    else
        setReg(P1CR, quint16((reg(P1CR) & ~LtForced) | id << LtForcedShift));
    refresh();
}

void WPhy::ModePBO(int index)
{
    // The list index itself is stored as the TX power value.
    setReg(PBO, quint16(index));
    refresh();
}

void WPhy::refresh()
{
    for (int i = 0; i < Registers; ++i)
        line(i)->setText(HexWord::text(reg(i)));

    // Without these blockers, setting the widgets would run ChkMDI, ModeMDI, ChkAN or ModePBO,
    // which would rewrite bits and call refresh again. modeAN needs no blocker, because setChecked
    // does not emit idPressed.
    const QSignalBlocker mdiBlocker(ui->chkMDI);
    const QSignalBlocker modeBlocker(ui->modeMDI);
    const QSignalBlocker anBlocker(ui->chkAN);
    const QSignalBlocker pboBlocker(ui->Pbo);
    ui->chkMDI->setChecked(autoMdi());
    // Manual MDI can be chosen only while auto MDI is off.
    ui->modeMDI->setEnabled(!autoMdi());
    ui->modeMDI->setChecked(manualMdi());
    const bool an = autoNegotiation();
    ui->chkAN->setChecked(an);
    // linkMode always returns 0..3, the ids given to the buttons in the constructor.
    ui->modeAN->button(linkMode())->setChecked(true);
    // A TX power the list does not hold selects no item: choosing any item then writes it.
    if (!lt)
        ui->Pbo->setCurrentIndex(reg(PBO) < ui->Pbo->count() ? reg(PBO) : -1);

    static const char *const Negotiated[4] = {"10Base-T, Half или Full-Duplex", "100Base-TX, Half или Full-Duplex",
                                              "10Base-T или 100Base-Tx, Half-Duplex",
                                              "10Base-T или 100Base-TX, Half или Full-Duplex"};
    static const char *const Forced[4] = {"10Base-T, Half-Duplex", "10Base-T, Full-Duplex", "100Base-Tx, Half-Duplex",
                                          "100Base-TX, Full-Duplex"};
    // The same id names an advertised set while auto-negotiation is on and a single forced mode
    // while it is off.
    for (int id = 0; id < 4; ++id)
        findChild<QLabel *>(QStringLiteral("sAn%1").arg(id))->setText(tr(an ? Negotiated[id] : Forced[id]));
}

void WPhy::load()
{
    refresh();
}

bool WPhy::store()
{
    // Anything typed in the hexadecimal edits overrides what the option widgets set.
    for (int i = 0; i < Registers; ++i)
        setReg(i, HexWord::value(line(i)->text()));
    return true;
}

void WPhy::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::phy(lt), BlockView::blockOffset(BlockView::Phy, 0));
}

void WPhy::liveWrite(TThread &thread, quint32)
{
    // pending is ignored: the whole block goes out, including the first word of each slot.
    thread.testPhy(LiveWrites::Set, LiveWrites::PhyRegisters, block, BlockSize);
}
