#include "wmux.h"

#include "accesslevel.h"
#include "blockwords.h"
#include "controllermodel.h"
#include "settingdefaults.h"
#include "ui_wmux.h"

#include <QSignalMapper>

namespace {
constexpr int Channels = 8;
constexpr int ChannelWords = 27;
constexpr int Kinds = 3;
constexpr quint16 None = 2;
// The word of each kind in a channel record: radio, audio, GPIO.
constexpr int KindWord[Kinds] = {24, 25, 23};
const char *const KindName[Kinds][2] = {{"rad1", "rad2"}, {"aud1", "aud2"}, {"pio1", "pio2"}};

constexpr int id(int kind, int unit, int channel)
{
    return kind * 256 + unit * 16 + channel;
}
} // namespace

WMux::WMux(const quint8 *model, quint8 *block, quint8 level, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MuxClass>()), frame(this, *this, BlockView::Mux, nullptr, level),
      block(block), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model))), chMapper(new QSignalMapper(this))
{
    ui->setupUi(this);
    frame.attach(false);
    connect(&frame, &EditorFrame::reqClose, this, &WMux::reqClose);
    chMapper->setObjectName(QStringLiteral("chMapper"));
    for (int kind = 0; kind < Kinds; ++kind) {
        for (int unit = 0; unit < 2; ++unit) {
            for (int channel = 0; channel < Channels; ++channel) {
                QCheckBox *b = box(kind, unit, channel);
                chMapper->setMapping(b, id(kind, unit, channel));
                connect(b, &QCheckBox::stateChanged, chMapper, qOverload<>(&QSignalMapper::map));
            }
        }
    }
    connect(chMapper, &QSignalMapper::mappedInt, this, &WMux::ChSet);

    // The LT has one radio interface for the channels: its second one cannot be checked.
    if (lt) {
        for (int channel = 0; channel < Channels; ++channel)
            box(0, 1, channel)->setCheckable(false);
    }
    // Without the right to edit the hardware only the first channel is switched.
    if (!AccessLevel::may(level, AccessLevel::EditHardware)) {
        for (int column = 2; column <= Channels; ++column)
            findChild<QWidget *>(QStringLiteral("ip%1").arg(column))->setEnabled(false);
    }
    frame.start();
}

WMux::~WMux() = default;

QCheckBox *WMux::box(int kind, int unit, int channel) const
{
    return findChild<QCheckBox *>(QStringLiteral("%1_%2").arg(QLatin1String(KindName[kind][unit])).arg(channel + 1));
}

void WMux::ChSet(int id)
{
    const int kind = (id >> 8) & 15;
    const int unit = (id >> 4) & 15;
    const int channel = id & 15;
    if (kind >= Kinds || unit > 1 || channel >= Channels)
        return;
    // Only a box that has just been checked clears its partner: the partner's own change then finds
    // nothing to clear, so the pair never ends up both unchecked.
    if (box(kind, unit, channel)->isChecked())
        box(kind, 1 - unit, channel)->setChecked(false);
}

void WMux::load()
{
    for (int kind = 0; kind < Kinds; ++kind) {
        for (int channel = 0; channel < Channels; ++channel) {
            box(kind, 0, channel)->setChecked(false);
            box(kind, 1, channel)->setChecked(false);
        }
    }
    for (int channel = 0; channel < Channels; ++channel) {
        const BlockWords words(block + 2 * ChannelWords * channel);
        for (int kind = 0; kind < Kinds; ++kind) {
            const quint16 unit = words.word(KindWord[kind]);
            // Anything but the two units counts as none; a box that cannot be checked stays unchecked.
            if (unit < 2)
                box(kind, unit, channel)->setChecked(true);
        }
    }
}

bool WMux::store()
{
    for (int channel = 0; channel < Channels; ++channel) {
        BlockWords words(block + 2 * ChannelWords * channel);
        for (int kind = 0; kind < Kinds; ++kind) {
            quint16 unit = None;
            if (box(kind, 0, channel)->isChecked())
                unit = 0;
            else if (box(kind, 1, channel)->isChecked())
                unit = 1;
            words.setWord(KindWord[kind], unit);
        }
    }
    return true;
}

void WMux::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::mux(), BlockView::blockOffset(BlockView::Mux, 0));
}
