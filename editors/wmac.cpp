/*
 * Shows the twelve MAC words as hexadecimal text in line edits named after their register and
 * column. On store it parses the edited text back into the working copy. Defaults copy the MAC
 * words of the default image over the block.
 */
#include "wmac.h"

#include "blockwords.h"
#include "hexword.h"
#include "settingdefaults.h"
#include "ui_wmac.h"

namespace {
constexpr int Words = 12;
const char *const Registers[Words / 2] = {"FFR", "FLOW", "HTH", "HTL", "VLAN", "RTP"};
} // namespace

WMac::WMac(TThread *thread, const quint8 *, quint8 *block, quint8 level, bool connected, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MacClass>()), frame(this, *this, BlockView::Mac, thread, level),
      block(block)
{
    ui->setupUi(this);
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WMac::reqClose);
    frame.start();
}

WMac::~WMac() = default;

QLineEdit *WMac::line(int i) const
{
    // Word 5, for example, is register 5 / 2 = 2 ("HTH") and column 1, so its edit is named HTH_1.
    return findChild<QLineEdit *>(QStringLiteral("%1_%2").arg(QLatin1String(Registers[i / 2])).arg(i % 2));
}

void WMac::load()
{
    const BlockWords words(block);
    for (int i = 0; i < Words; ++i)
        line(i)->setText(HexWord::text(words.word(i)));
}

bool WMac::store()
{
    BlockWords words(block);
    for (int i = 0; i < Words; ++i)
        words.setWord(i, HexWord::value(line(i)->text()));
    return true;
}

void WMac::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::mac(), BlockView::blockOffset(BlockView::Mac, 0));
}
