/*
 * Edits one GPIO port's two block words, a mode code and a polling period counted in 31.25 ms
 * ticks. The constructor builds the mode list from the controller model. On the LT the list holds
 * only off and the single direction that port has, so list index 1 means input for port 0 and
 * output for port 1. Elsewhere the list index equals the stored mode code, and load and store
 * translate between the two.
 */
#include "wgpio.h"

#include "blockwords.h"
#include "controllermodel.h"
#include "settingdefaults.h"
#include "ui_wgpio.h"

namespace {
constexpr double TickMs = 31.25;
constexpr int Off = 0;
constexpr int Input = 1;
constexpr int Output = 2;
} // namespace

WGpio::WGpio(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
             QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::GpioClass>()), frame(this, *this, BlockView::Gpio, thread, level),
      block(block), index(index), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    ui->setupUi(this);
    ui->Mode->addItem(tr("Отключен"));
    // The LT lists only input for port 0 and only output for port 1, so its list has two entries;
    // other models get all three.
    if (!lt || index == 0)
        ui->Mode->addItem(tr("Вход"));
    if (!lt || index == 1)
        ui->Mode->addItem(tr("Выход"));

    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WGpio::reqClose);
    frame.start();
}

WGpio::~WGpio() = default;

void WGpio::load()
{
    const BlockWords words(block);
    const int mode = words.word(0);
    if (lt) {
        // The LT's ports have one direction each: any mode but off is that direction.
        ui->Mode->setCurrentIndex(mode != Off ? 1 : 0);
    } else {
        // A mode the NT's list does not hold is shown as off, never as an output.
        ui->Mode->setCurrentIndex(mode > Output ? Off : mode);
    }
    // Ticks to milliseconds: a stored 32 shows 32 × 31.25 = 1000 ms.
    ui->Time->setValue(words.word(1) * TickMs);
}

bool WGpio::store()
{
    BlockWords words(block);
    const int selected = ui->Mode->currentIndex();
    if (!lt)
        words.setWord(0, quint16(selected));
    else
        words.setWord(0, selected == 0 ? Off : (index == 0 ? Input : Output));
    // The division truncates: 1010 ms gives 1010 / 31.25 = 32.32, stored as 32 ticks.
    words.setWord(1, quint16(ui->Time->value() / TickMs));
    return true;
}

void WGpio::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::gpio(lt, index), BlockView::blockOffset(BlockView::Gpio, index));
}
