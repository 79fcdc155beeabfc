/*
 * Edits the recorder output through an EditorFrame: the level block through a SignalSelector and
 * the first two selector words through six check boxes, three per radio. load and store move
 * values between the working copy and the controls, defaults writes the setting defaults into both
 * blocks, and liveWrite sends each block whose change bit is pending. The constructor attaches the
 * frame, wires the dials and registers every watch before it calls frame.start.
 */
#include "wrecord.h"

#include "blockwords.h"
#include "controllermodel.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_wrecord.h"

namespace {
// The recorder's level block is output selector 4's.
constexpr int LevelIndex = 4;
// Bits of the pending mask that liveWrite reads, so either block can be sent on its own.
constexpr int LevelsChanged = 1;
constexpr int SelectorChanged = 2;
} // namespace

WRecord::WRecord(TThread *thread, const quint8 *model, quint8 *selector, quint8 *levels, quint8 level, bool connected,
                 QWidget *parent)
    : QWidget(parent), ui(EditorFrame::setUpForm<Ui::RecordClass>(this)),
      frame(this, *this, BlockView::Record, thread, level), signalLevels(this), selector(selector), levels(levels),
      lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    frame.attach(connected);
    ui->tabs->setCurrentIndex(0);
    connect(&frame, &EditorFrame::reqClose, this, &WRecord::reqClose);
    connect(ui->dial1, &QDial::valueChanged, this, &WRecord::Dial1);
    connect(ui->dial2, &QDial::valueChanged, this, &WRecord::Dial2);
    connect(ui->dial3, &QDial::valueChanged, this, &WRecord::Dial3);
    connect(ui->dial4, &QDial::valueChanged, this, &WRecord::Dial4);
    connect(ui->dialAmp, &QDial::valueChanged, this, &WRecord::DialAmp);
    connect(ui->spinAmp, &QSpinBox::valueChanged, this, &WRecord::SpinAmp);

    // Every level control marks the level block changed.
    signalLevels.watch(frame, {LevelsChanged, LevelsChanged, LevelsChanged, LevelsChanged}, LevelsChanged);
    // Any check box of either radio marks the selector block changed.
    for (int radio = 0; radio < 2; ++radio) {
        for (QCheckBox *box : controls(radio))
            frame.watch(box, &QCheckBox::toggled, SelectorChanged);
    }

    // The level registers are set up for selector 4's block and the model before the frame starts.
    BlockWords words(levels);
    SignalSelector::setRegisters(words, LevelIndex, lt);
    frame.start();
}

WRecord::~WRecord() = default;

std::array<QCheckBox *, 3> WRecord::controls(int radio) const
{
    if (radio == 0)
        return {ui->chkPtt1, ui->chkTx1, ui->chkRx1};
    return {ui->chkPtt2, ui->chkTx2, ui->chkRx2};
}

void WRecord::load()
{
    // Bit n of a radio's word is its n-th box in controls order: for example, a word of 5 (binary
    // 101) checks PTT and RX and clears TX.
    signalLevels.load(BlockWords(levels));
    const BlockWords words(selector);
    for (int radio = 0; radio < 2; ++radio) {
        const std::array<QCheckBox *, 3> boxes = controls(radio);
        for (int bit = 0; bit < int(boxes.size()); ++bit)
            boxes[bit]->setChecked(words.word(radio) & (1 << bit));
    }
}

bool WRecord::store()
{
    BlockWords levelWords(levels);
    signalLevels.store(levelWords);
    BlockWords words(selector);
    for (int radio = 0; radio < 2; ++radio) {
        const std::array<QCheckBox *, 3> boxes = controls(radio);
        // The word is rebuilt from the boxes alone, so bits above bit 2 come back as zero; only
        // words 0 and 1 of the three selector words are written here.
        quint16 value = 0;
        for (int bit = 0; bit < int(boxes.size()); ++bit) {
            if (boxes[bit]->isChecked())
                value |= quint16(1 << bit);
        }
        words.setWord(radio, value);
    }
    return true;
}

void WRecord::defaults()
{
    // Each block takes its defaults at its own offset in the image; the levels depend on the
    // model.
    BlockWords(levels).setImageWords(SettingDefaults::recorderLevels(lt), BlockView::RecordLevelOffset);
    BlockWords(selector).setImageWords(SettingDefaults::recorderSelector(),
                                       BlockView::blockOffset(BlockView::Record, 0));
}

void WRecord::liveWrite(TThread &thread, quint32 pending)
{
    // When both bits are pending, the levels go first; each size is twice the word count, in
    // bytes.
    if (pending & LevelsChanged)
        thread.testRecord(LiveWrites::Set, LiveWrites::RecorderLevels, levels, 2 * SignalSelector::Words);
    if (pending & SelectorChanged)
        thread.testRecord(LiveWrites::Set, LiveWrites::RecorderSelector, selector, 2 * SelectorWords);
}
