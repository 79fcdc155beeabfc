/*
 * Edits one radio interface's block, where the type in word 0 chooses the page shown and the words
 * that load and store touch. The simple type on the NT has three pins, each with a function in
 * words 4..6 and an output level in words 1..3. The GM type on the LT keeps a volume mode bit in
 * word 1 and a volume in the low byte of word 2. Other types store only word 0.
 */
#include "wradio.h"

#include "accesslevel.h"
#include "blockwords.h"
#include "controllermodel.h"
#include "settingdefaults.h"
#include "ui_wradio.h"

namespace {
// Type values are item indexes of the Type combo; Off is its fifth item.
enum RadioType { Simple = 0, Gm = 1, Off = 4 };
constexpr int FirstLevelWord = 1;
constexpr int FirstFunctionWord = 4;
// Bit 0 of word 1, set when item 1 of GmVolMode is chosen.
constexpr int ByController = 1;
} // namespace

WRadio::WRadio(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
               QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RadioClass>()), frame(this, *this, BlockView::Radio, thread, level),
      block(block), index(index), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    ui->setupUi(this);
    ui->Type->addItems(
        {tr("Простой 1xN"), tr("MOTOROLA GM 1x1"), tr("MOTOROLA CM 1xN"), tr("MOTOROLA DM 1xN"), tr("Отключен")});
    ui->GmVolMode->addItems({tr("Радиостанцией"), tr("Контроллером")});
    const QStringList functions = {tr("Отключен"), tr("Управление РТТ")};
    const QStringList levels = {tr("0В / Z"), tr("5В / Z"), tr("0В / 5В"), tr("5В / 0В")};
    for (QComboBox *box :
         {ui->SmRadFunc_0, ui->SmRadFunc_1, ui->SmRadFunc_2, ui->SmAccFunc_0, ui->SmAccFunc_1, ui->SmAccFunc_2})
        box->addItems(functions);
    for (QComboBox *box : {ui->SmRadLvl_0, ui->SmRadLvl_1, ui->SmAccLvl_1, ui->SmAccLvl_2})
        box->addItems(levels);
    // These two pins can only pull to ground.
    ui->SmRadLvl_2->addItem(levels.constFirst());
    ui->SmAccLvl_0->addItem(levels.constFirst());

    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WRadio::reqClose);
    connect(ui->Type, &QComboBox::currentIndexChanged, this, &WRadio::Type);
    connect(ui->GmVolDial, &QDial::valueChanged, this, &WRadio::GmVolDial);
    connect(ui->GmVolSpin, &QSpinBox::valueChanged, this, &WRadio::GmVolSpin);
    connect(ui->GmVolMode, &QComboBox::currentIndexChanged, this, &WRadio::GmVolMode);
    connect(ui->SmRadFunc_0, &QComboBox::currentIndexChanged, this, &WRadio::SmRadLvlEn_0);
    connect(ui->SmRadFunc_1, &QComboBox::currentIndexChanged, this, &WRadio::SmRadLvlEn_1);
    connect(ui->SmRadFunc_2, &QComboBox::currentIndexChanged, this, &WRadio::SmRadLvlEn_2);
    connect(ui->SmAccFunc_0, &QComboBox::currentIndexChanged, this, &WRadio::SmAccLvlEn_0);
    connect(ui->SmAccFunc_1, &QComboBox::currentIndexChanged, this, &WRadio::SmAccLvlEn_1);
    connect(ui->SmAccFunc_2, &QComboBox::currentIndexChanged, this, &WRadio::SmAccLvlEn_2);

    if (frame.defaultsMode()) {
        // A new configuration has its own type per interface; Default() keeps the type shown.
        if (!BlockView::isValid(BlockView::Radio, index)) {
            // An index that BlockView does not hold as a valid radio block closes the window
            // without starting the frame.
            close();
            return;
        }
        ui->Type->setCurrentIndex(SettingDefaults::radioType(index));
    }
    frame.start();
}

WRadio::~WRadio() = default;

void WRadio::Type(int type)
{
    QWidget *page = ui->pageOff;
    // Type 0 on the NT's interface 1 shows the SmAcc page. The same type on interface 2, or on the
    // LT, shows the empty page.
    if (type == Simple && !lt && index < 2)
        page = index == 0 ? ui->pageSmRad : ui->pageSmAcc;
    else if (type == Gm && lt)
        page = ui->pageGm;
    ui->Pages->setCurrentWidget(page);
}

void WRadio::GmVolDial(int value)
{
    // The dial and spin box mirror each other. setValue emits nothing when the value is unchanged,
    // so the exchange stops after one round.
    ui->GmVolSpin->setValue(value);
}

void WRadio::GmVolSpin(int value)
{
    ui->GmVolDial->setValue(value);
}

void WRadio::GmVolMode(int mode)
{
    // The volume box applies only when the controller sets the volume (mode 1).
    ui->GmVolBox->setEnabled(mode != 0);
    ui->GmVolBox->setVisible(mode != 0);
}

// A pin whose function is item 0 has its level box disabled. The same applies in each slot below.
void WRadio::SmRadLvlEn_0(int function)
{
    ui->SmRadLvl_0->setEnabled(function != 0);
}

void WRadio::SmRadLvlEn_1(int function)
{
    ui->SmRadLvl_1->setEnabled(function != 0);
}

void WRadio::SmRadLvlEn_2(int function)
{
    ui->SmRadLvl_2->setEnabled(function != 0);
}

void WRadio::SmAccLvlEn_0(int function)
{
    ui->SmAccLvl_0->setEnabled(function != 0);
}

void WRadio::SmAccLvlEn_1(int function)
{
    ui->SmAccLvl_1->setEnabled(function != 0);
}

void WRadio::SmAccLvlEn_2(int function)
{
    ui->SmAccLvl_2->setEnabled(function != 0);
}

WRadio::Pins WRadio::pins() const
{
    // Interface 0 uses the SmRad boxes; any other index uses the SmAcc boxes.
    if (index == 0)
        return {{ui->SmRadFunc_0, ui->SmRadFunc_1, ui->SmRadFunc_2}, {ui->SmRadLvl_0, ui->SmRadLvl_1, ui->SmRadLvl_2}};
    return {{ui->SmAccFunc_0, ui->SmAccFunc_1, ui->SmAccFunc_2}, {ui->SmAccLvl_0, ui->SmAccLvl_1, ui->SmAccLvl_2}};
}

void WRadio::load()
{
    BlockWords words(block);
    // A type beyond the list is shown, and later stored, as "Отключен".
    const int type = EditorFrame::setClampedIndex(ui->Type, words.word(0));
    // Called directly because the combo emits currentIndexChanged only when the index actually
    // changes, and the page must follow the loaded type either way.
    Type(type);
    if (type == Simple && !lt) {
        const Pins p = pins();
        // A stored index that its box does not offer becomes the first item, in the block too.
        const auto show = [&words](QComboBox *box, int word) {
            // For example, a level of 2 stored for SmRadLvl_2, which holds only its first item, is
            // reset to 0.
            if (words.word(word) >= box->count())
                words.setWord(word, 0);
            box->setCurrentIndex(words.word(word));
        };
        for (int pin = 0; pin < 3; ++pin) {
            show(p.function[pin], FirstFunctionWord + pin);
            show(p.level[pin], FirstLevelWord + pin);
        }
    }
    if (type == Gm && lt) {
        // Only the low byte of word 2 holds the volume.
        ui->GmVolDial->setValue(words.word(2) & 0xFF);
        const int mode = words.word(1) & ByController;
        ui->GmVolMode->setCurrentIndex(mode);
        ui->GmVolBox->setEnabled(mode != 0);
    }
}

bool WRadio::store()
{
    BlockWords words(block);
    // The type is written first, because the check below reads it back from the block.
    words.setWord(0, quint16(ui->Type->currentIndex()));
    // CM and DM radios are set up only with the right to edit the hardware.
    if (!AccessLevel::may(frame.level(), AccessLevel::EditHardware) && words.word(0) > Gm) {
        words.setWord(0, Off);
        return true;
    }
    if (words.word(0) == Simple && !lt) {
        const Pins p = pins();
        for (int pin = 0; pin < 3; ++pin) {
            words.setWord(FirstFunctionWord + pin, quint16(p.function[pin]->currentIndex()));
            words.setWord(FirstLevelWord + pin, quint16(p.level[pin]->currentIndex()));
        }
    } else if (words.word(0) == Gm && lt) {
        words.setWord(1, ui->GmVolMode->currentIndex() == ByController ? 1 : 0);
        words.setWord(2, ui->GmVolDial->value() & 0xFF);
    }
    return true;
}

void WRadio::defaults()
{
    // Uses the type currently selected in the combo, not word 0 of the block, so an unsaved type
    // choice decides which defaults are written.
    const quint16 type = quint16(ui->Type->currentIndex());
    BlockWords(block).setImageWords(SettingDefaults::radio(lt, index, type),
                                    BlockView::blockOffset(BlockView::Radio, index));
}
