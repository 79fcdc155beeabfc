/*
 * Ties a codec output's five-word block to a SignalSelector that drives the four attenuation dials
 * and the amplifier dial and spin box, while the EditorFrame runs load, store, defaults and the
 * live test. watch gives each control a pending bit for its block word, and liveWrite sends a
 * codec register write for each word whose bit is set.
 */
#include "woutput.h"

#include "blockwords.h"
#include "controllermodel.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_woutput.h"

WOutput::WOutput(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
                 QWidget *parent)
    : QWidget(parent), ui(EditorFrame::setUpForm<Ui::OutputClass>(this)),
      frame(this, *this, BlockView::Output, thread, level), selector(this), block(block), index(index),
      lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WOutput::reqClose);
    connect(ui->dial1, &QDial::valueChanged, this, &WOutput::Dial1);
    connect(ui->dial2, &QDial::valueChanged, this, &WOutput::Dial2);
    connect(ui->dial3, &QDial::valueChanged, this, &WOutput::Dial3);
    connect(ui->dial4, &QDial::valueChanged, this, &WOutput::Dial4);
    connect(ui->dialAmp, &QDial::valueChanged, this, &WOutput::DialAmp);
    connect(ui->spinAmp, &QSpinBox::valueChanged, this, &WOutput::SpinAmp);
    // One bit per block word.
    selector.watch(frame, {1 << 0, 1 << 1, 1 << 2, 1 << 3}, 1 << SignalSelector::AmpWord);

    BlockWords words(block);
    // Runs on the block before frame.start, so whatever it writes for this output and model is
    // already in place when the frame starts.
    SignalSelector::setRegisters(words, index, lt);
    frame.start();
}

WOutput::~WOutput() = default;

void WOutput::load()
{
    selector.load(BlockWords(block));
}

bool WOutput::store()
{
    BlockWords words(block);
    selector.store(words);
    return true;
}

void WOutput::defaults()
{
    // The defaults depend on both the model and the output index, and land at this output's own
    // offset in the image.
    BlockWords(block).setImageWords(SettingDefaults::output(lt, index),
                                    BlockView::blockOffset(BlockView::Output, index));
}

void WOutput::liveWrite(TThread &thread, quint32 pending)
{
    const BlockWords words(block);
    for (int i = 0; i < SignalSelector::Words; ++i) {
        // Bit i of pending stands for block word i. With bits 0 and 4 set, words 0 and 4 go out as
        // two separate two-byte codec writes.
        if (pending & (1u << i))
            thread.testCodec(LiveWrites::Set, LiveWrites::CodecRegister, words.at(i), 2);
    }
}
