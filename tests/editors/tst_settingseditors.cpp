// The settings description against every editor window, on random images whose settings all hold
// values the windows can hold: a value set through the description is the value its window shows,
// changing the window's widget and saving gives the bytes the description gives, the windows save what
// the description shows, and a new configuration's defaults are the windows' own.
#include "controllermodel.h"
#include "editorrig.h"
#include "randomsettings.h"
#include "scriptedprompts.h"
#include "settingdefaults.h"
#include "settingsdescription.h"
#include "settingvalue.h"
#include "wamp.h"
#include "wcodec.h"
#include "wdecoder.h"
#include "wencoder.h"
#include "wgpio.h"
#include "winput.h"
#include "wlink.h"
#include "wmac.h"
#include "wmux.h"
#include "woutput.h"
#include "wphy.h"
#include "wradio.h"
#include "wrecord.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSpinBox>
#include <bit>
#include <functional>
#include <memory>

namespace {
// Every widget of every window is shown and can be changed at the highest service level.
constexpr quint8 Highest = 10;
// A fixed day is used for every image created here, so the images built by the windows and by the
// description carry the same day and can be compared byte for byte.
const QDate Day(2025, 6, 1);

// How a field shows in its window and how a person changes it there.
struct Adapter
{
    // Reads the field's value from an open window as the text the description uses for it.
    std::function<QString(QWidget *)> get;
    // Changes the window's widgets the way a person would so that the window shows the given text;
    // nothing is saved until the window's save button is clicked.
    std::function<void(QWidget *, const QString &)> set;
};

// Looks a widget up by object name anywhere under the window and asserts, with the name as the
// message, that it exists, so a renamed widget fails at once rather than crashing later on a null
// pointer.
template <class T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    Q_ASSERT_X(found, "child", qPrintable(name));
    return found;
}

// Six significant digits, so a spin box value such as 2.5 reads back as "2.5" rather than with
// trailing zeros, matching how the description's texts are compared.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The code a text stands for in a field, in the image it is written to.
int codeOf(const TDev &image, const SettingField &field, const QString &text)
{
    // The text is written into a scratch copy, so the image itself is left untouched and the code
    // depends on its other settings as the write does.
    TDev dev = image;
    SettingValue::write(dev, field, text);
    // The raw code is the masked word shifted down to bit 0: with mask 0x0F00 the shift is 8, so a
    // word of 0x1A30 gives (0x0A00) >> 8 = 10.
    return (dev.word(field.offset) & field.mask) >> std::countr_zero(field.mask);
}

Adapter spin(const QString &name)
{
    // The spin box value is shown as a plain integer, and the text is parsed back with toInt when
    // set.
    return {[name](QWidget *w) { return QString::number(child<QSpinBox>(w, name)->value()); },
            [name](QWidget *w, const QString &v) { child<QSpinBox>(w, name)->setValue(v.toInt()); }};
}

Adapter doubleSpin(const QString &name)
{
    // The value goes through number(), so it is compared at six significant digits.
    return {[name](QWidget *w) { return number(child<QDoubleSpinBox>(w, name)->value()); },
            [name](QWidget *w, const QString &v) { child<QDoubleSpinBox>(w, name)->setValue(v.toDouble()); }};
}

Adapter combo(const QString &name)
{
    // Item texts are trimmed before comparing, so padding in the combo's items does not count.
    return {[name](QWidget *w) { return child<QComboBox>(w, name)->currentText().trimmed(); },
            [name](QWidget *w, const QString &v) {
                // Every item is scanned and the last one whose trimmed text matches wins; when no
                // item matches, the current selection stays as it was.
                QComboBox *box = child<QComboBox>(w, name);
                for (int i = 0; i < box->count(); ++i) {
                    if (box->itemText(i).trimmed() == v)
                        box->setCurrentIndex(i);
                }
            }};
}

// A check box or a checkable group box.
Adapter check(const QString &name)
{
    // Goes through the "checked" property so that both a QCheckBox and a checkable QGroupBox work
    // with the same adapter.
    return {[name](QWidget *w) {
                return child<QWidget>(w, name)->property("checked").toBool() ? SettingValue::OnText
                                                                             : SettingValue::OffFlagText;
            },
            [name](QWidget *w, const QString &v) {
                // Only OnText checks the widget; any other text, including OffFlagText, unchecks
                // it.
                child<QWidget>(w, name)->setProperty("checked", v == SettingValue::OnText);
            }};
}

Adapter line(const QString &name)
{
    // Spaces are stripped from what the line edit shows, so an address typed with padding still
    // compares equal to the description's text.
    return {[name](QWidget *w) { return child<QLineEdit>(w, name)->text().remove(u' '); },
            [name](QWidget *w, const QString &v) { child<QLineEdit>(w, name)->setText(v); }};
}

Adapter hexLine(const QString &name)
{
    // The window shows bare hex digits; reading adds the "0x" prefix and uppercases them, and
    // setting drops the first two characters, so values must be given as "0x…" texts.
    return {[name](QWidget *w) { return QStringLiteral("0x") + child<QLineEdit>(w, name)->text().toUpper(); },
            [name](QWidget *w, const QString &v) { child<QLineEdit>(w, name)->setText(v.mid(2)); }};
}

// A dial turned by code, its value read where the window shows it (a spin box or a read-only field).
Adapter dial(const QString &dialName, const QString &shown, const SettingField &field, const TDev &image)
{
    // The shown widget is tried first as a line edit, then as a double spin box, and otherwise
    // taken to be a spin box.
    return {[shown](QWidget *w) {
                QWidget *widget = child<QWidget>(w, shown);
                if (auto *edit = qobject_cast<QLineEdit *>(widget))
                    return edit->text();
                if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
                    return number(box->value());
                return QString::number(qobject_cast<QSpinBox *>(widget)->value());
            },
            [dialName, field, image](QWidget *w, const QString &v) {
                // A dial holds the raw code, not the text, so the text is turned into the code it
                // stands for in this image before the dial is turned; the window then updates its
                // own display.
                child<QDial>(w, dialName)->setValue(codeOf(image, field, v));
            }};
}

// Radio buttons, one per item text.
Adapter radios(const QStringList &names, const QStringList &texts)
{
    // Names and texts are matched by position; the first checked button gives its text, and an
    // empty text means no button is checked.
    return {[names, texts](QWidget *w) {
                for (int i = 0; i < names.size(); ++i) {
                    if (child<QAbstractButton>(w, names[i])->isChecked())
                        return texts[i];
                }
                return QString();
            },
            [names, texts](QWidget *w, const QString &v) {
                // The text must be one of texts, since its position picks the button to check.
                child<QAbstractButton>(w, names[int(texts.indexOf(v))])->setChecked(true);
            }};
}

// An input line: its group box checked with the attenuation in the spin box, or unchecked.
Adapter inputLine(const QString &box, const QString &spinName)
{
    // An unchecked group box stands for OffText whatever the spin box holds.
    return {[box, spinName](QWidget *w) {
                return child<QGroupBox>(w, box)->isChecked() ? number(child<QDoubleSpinBox>(w, spinName)->value())
                                                             : SettingValue::OffText;
            },
            [box, spinName](QWidget *w, const QString &v) {
                // The spin box is set only when the line is on, so turning a line off leaves its
                // attenuation value as it was.
                child<QGroupBox>(w, box)->setChecked(v != SettingValue::OffText);
                if (v != SettingValue::OffText)
                    child<QDoubleSpinBox>(w, spinName)->setValue(v.toDouble());
            }};
}

// A matrix column's pair of boxes of one kind: the first, the second, or neither.
Adapter pair(const QString &first, const QString &second, const QStringList &texts)
{
    // The first box wins if both are checked; neither checked gives the third text.
    return {[=](QWidget *w) {
                if (child<QCheckBox>(w, first)->isChecked())
                    return texts[0];
                // texts[2] is the "neither" text, shared by all three kinds of pair in adapterFor.
                return child<QCheckBox>(w, second)->isChecked() ? texts[1] : texts[2];
            },
            [=](QWidget *w, const QString &v) {
                // Exactly one or no box ends up checked: the third text clears both.
                child<QCheckBox>(w, first)->setChecked(v == texts[0]);
                child<QCheckBox>(w, second)->setChecked(v == texts[1]);
            }};
}

// The decoder has two length spin boxes, and which one shows the length depends on the mode combo.
Adapter decoderLength()
{
    const auto box = [](QWidget *w) {
        // Mode index 1 selects the "adjTime" box and any other index the "fixTime" box, so the
        // length is read and written in the box that the current mode makes active.
        return child<QSpinBox>(w, child<QComboBox>(w, "Mode")->currentIndex() == 1 ? "adjTime" : "fixTime");
    };
    return {[box](QWidget *w) { return QString::number(box(w)->value()); },
            [box](QWidget *w, const QString &v) { box(w)->setValue(v.toInt()); }};
}

Adapter linkAdapter(const QString &name)
{
    // Setting names of the link window that are shown in line edits, mapped to their widget names;
    // the maps are built once and shared by all calls.
    static const QMap<QString, QString> Lines = {
        {"ip", "sIp"}, {"mask", "sMask"}, {"gateway", "sGate"}, {"remote_ip", "sDstIp"}};
    static const QMap<QString, QString> Spins = {{"port", "sPort"},   {"remote_port", "sDstPort"},
                                                 {"ttl", "sTTL"},     {"n0", "sN0"},
                                                 {"n1_bytes", "sN1"}, {"n2", "sN2"},
                                                 {"n3", "sN3"},       {"k", "sK"}};
    // Checkable settings of the link window; these go through check(), so OnText and OffFlagText
    // are their texts.
    static const QMap<QString, QString> Checks = {{"enabled", "chkEn"},
                                                  {"tos_low_delay", "chkTos3"},
                                                  {"tos_high_throughput", "chkTos4"},
                                                  {"tos_high_reliability", "chkTos5"},
                                                  {"ack_request", "chkAck"},
                                                  {"adaptive_timers", "chkTmr"}};
    if (Lines.contains(name))
        return line(Lines[name]);
    if (Spins.contains(name))
        return spin(Spins[name]);
    if (Checks.contains(name))
        return check(Checks[name]);
    if (name == "tos_precedence")
        return combo("boxTos");
    // Any other name is taken to be a timer whose widget is "s" plus its first two letters in
    // upper case: "t0_ms" gives "sT0" and "t2_ms" gives "sT2".
    return doubleSpin("s" + name.left(2).toUpper());
}

// Picks the adapter for an input window setting; dials need the field and image to turn their
// value text into the raw dial code.
Adapter inputAdapter(const QString &name, const SettingField &field, const TDev &image)
{
    // Each dialled setting maps to its dial and to the widget that shows its value, which is a
    // spin box for the gain settings and a line edit for the others.
    static const QMap<QString, std::pair<QString, QString>> Dials = {
        {"gain_db", {"dialGain", "spinGain"}},
        {"agc_level_db", {"dialAgcLvl", "spinAgcLvl"}},
        {"agc_max_gain_db", {"dialAgcGain", "spinAgcGain"}},
        {"attack_ms", {"dialAttack", "lineAttack"}},
        {"decay_ms", {"dialDecay", "lineDecay"}},
        {"noise_detection_ms", {"dialDetNoise", "lineDetNoise"}},
        {"signal_detection_ms", {"dialDetSignal", "lineDetSignal"}},
        {"noise_cutoff_db", {"dialNoiseLvl", "lineNoiseLvl"}},
    };
    // Dials comes first, since any name not matched by the branches below falls to the noise-gate
    // radio buttons.
    if (Dials.contains(name))
        return dial(Dials[name].first, Dials[name].second, field, image);
    if (name == "additional_line_db")
        return inputLine("boxL1", "spinLine1");
    if (name == "main_line_db")
        return inputLine("boxL2", "spinLine2");
    if (name == "amplifier")
        return check("boxAmp");
    if (name == "limiting")
        return check("checkClip");
    if (name == "gain_mode")
        return radios({"radioPga", "radioAgc"}, {"Постоянный", "АРУ"});
    // Four buttons, the last standing for OffText, so a noise gate that is off reads as the same
    // text the description uses.
    return radios({"radioNoiseGate_0", "radioNoiseGate_1", "radioNoiseGate_2", "radioNoiseGate_3"},
                  {"1 дБ", "2 дБ", "3 дБ", SettingValue::OffText});
}

// The signal groups of the output and recorder windows, and the recorder's control lines.
Adapter levelAdapter(const QString &name, const SettingField &field, const TDev &image)
{
    // The position in this list plus one numbers the widgets: "receiver_2" gives "box3", "dial3"
    // and "line3".
    static const QStringList Signals = {"receiver_1", "microphone_1", "receiver_2", "microphone_2"};
    // The part before the first dot names the signal, as in "microphone_1.enabled".
    const QString signal = name.section(u'.', 0, 0);
    if (Signals.contains(signal)) {
        const QString n = QString::number(Signals.indexOf(signal) + 1);
        // An ".enabled" setting is the signal's checkable group; any other setting of the signal
        // is its level dial.
        return name.endsWith(".enabled") ? check("box" + n) : dial("dial" + n, "line" + n, field, image);
    }
    if (name == "amplifier")
        return check("boxAmp");
    if (name == "amplifier_gain_db")
        return dial("dialAmp", "spinAmp", field, image);
    // radio_R.mic_by_ptt, radio_R.mic_by_tx, radio_R.receiver_by_rx
    const QString radio = name.mid(6, 1);
    // For "radio_2.mic_by_tx" the radio number is the single character at position 6, "2", and the
    // line is "mic_by_tx", giving "chkTx2".
    const QString line = name.section(u'.', 1);
    // Anything that is neither mic_by_ptt nor mic_by_tx is taken to be receiver_by_rx.
    return check((line == "mic_by_ptt" ? "chkPtt" : line == "mic_by_tx" ? "chkTx" : "chkRx") + radio);
}

// Maps one field of the description to the widgets of its block's window; the image is passed on
// to dial adapters, whose codes depend on it.
Adapter adapterFor(const SettingField &field, const SettingGroup &group, const TDev &image)
{
    // The field's key without its group's key and the joining dot: a key "gpio.1.mode" under a
    // group key "gpio.1" gives "mode".
    const QString name = field.key.mid(group.key.size() + 1);
    switch (group.kind) {
    case BlockView::Link:
        return linkAdapter(name);
    case BlockView::Mux: {
        // A mux name is a column and a kind: the column names the pair of boxes and the kind picks
        // which pair.
        const QString column = name.section(u'.', 0, 0);
        const QString kind = name.section(u'.', 1);
        if (kind == "radio")
            return pair("rad1_" + column, "rad2_" + column, {"Радио 1", "Радио 2", "Нет"});
        if (kind == "audio")
            return pair("aud1_" + column, "aud2_" + column, {"Аудио 1", "Аудио 2", "Нет"});
        // Any kind other than radio or audio falls to the gpio pair.
        return pair("pio1_" + column, "pio2_" + column, {"Gpio 1", "Gpio 2", "Нет"});
    }
    case BlockView::Mac: {
        static const QStringList Registers = {"FFR", "FLOW", "HTH", "HTL", "VLAN", "RTP"};
        // Registers are numbered from 1 and come two to a row of the window: number 5 gives n = 4,
        // register "HTH" and half 0, so the widget is "HTH_0".
        const int n = name.section(u'.', 1).toInt() - 1;
        return hexLine(QStringLiteral("%1_%2").arg(Registers[n / 2]).arg(n % 2));
    }
    case BlockView::Phy:
        // PHY words are numbered from 1 and their widgets from 0: number 3 gives "D2".
        return hexLine(QStringLiteral("D%1").arg(name.section(u'.', 1).toInt() - 1));
    case BlockView::Codec: {
        static const QStringList Fields = {"Rate", "Clk",  "Div", "Pll_J", "Pll_HD", "Pll_LD", "Pll_R", "Pll",  "Path",
                                           "SrlA", "SrlB", "Flt", "Pwr1",  "Pwr2",   "Pwr3",   "Pwr4",  "DacL", "DacR"};
        // Codec words are numbered from 1 and index this list of widget names in order, so number
        // 1 is "Rate" and number 18 is "DacR".
        return hexLine(Fields[name.section(u'.', 1).toInt() - 1]);
    }
    case BlockView::Radio: {
        if (name == "type")
            return combo("Type");
        if (name == "volume_control")
            return combo("GmVolMode");
        if (name == "volume")
            return spin("GmVolSpin");
        // The first radio's pins are 2, 6 and 7 and the second's are 2, 3 and 4; a pin's position
        // in its list numbers its widgets.
        const QList<int> pins = group.index == 0 ? QList<int>{2, 6, 7} : QList<int>{2, 3, 4};
        // "pin_6.function" gives "pin_6", then "6" after the four-letter prefix, then position 1
        // in the first radio's list.
        const int pin = int(pins.indexOf(name.section(u'.', 0, 0).mid(4).toInt()));
        const QString connector = group.index == 0 ? "SmRad" : "SmAcc";
        // Combos are named by connector, then function or level, then position: pin 6's function
        // on the first radio is "SmRadFunc_1".
        return combo(connector + (name.endsWith("function") ? "Func_" : "Lvl_") + QString::number(pin));
    }
    case BlockView::Input:
        return inputAdapter(name, field, image);
    case BlockView::Output:
    case BlockView::Record:
        return levelAdapter(name, field, image);
    case BlockView::Encoder: {
        static const QMap<QString, QString> Combos = {
            {"mode", "Run"}, {"voice_control", "Vad"}, {"noise_suppressor", "Anc"}, {"rate", "Rate"}};
        if (Combos.contains(name))
            return combo(Combos[name]);
        if (name == "packet_ms")
            return spin("Time");
        // The encoder has two dials; any name other than vad_gain goes to the noise suppressor's.
        return name == "vad_gain" ? dial("dialVad", "spinVad", field, image) : dial("dialAnc", "spinAnc", field, image);
    }
    case BlockView::Decoder:
        return name == "mode" ? combo("Mode") : decoderLength();
    case BlockView::Gpio:
        return name == "mode" ? combo("Mode") : doubleSpin("Time");
    case BlockView::Amp:
        // Anything but the gain is the modulation choice between two radio buttons.
        return name == "gain_db" ? dial("dialGain", "lineGain", field, image)
                                 : radios({"radioFLM", "radioPWM"}, {"СДМ", "ШИМ"});
    }
    // An empty adapter whose functions are unset; it is reached only for a kind not listed above.
    return {};
}

// An image's blocks in their windows, one window at a time, on a working copy as the shell keeps it.
class Windows
{
public:
    // The rig is built for the given controller model and supplies the image, working copy, thread
    // and model data that every window is given.
    explicit Windows(quint16 model) : rig(model) {}

    // Each call replaces the rig's image and working copy, so only the window most recently opened
    // edits live data; the block pointer it gets lies inside the working copy.
    std::unique_ptr<QWidget> open(const TDev &image, BlockView::Kind kind, int index, quint8 level = Highest)
    {
        // The image is stored before copying because windows may read the rig's image as well as
        // their block.
        rig.image = image;
        // Windows edit the working copy, never the image; storeView later carries their changes
        // back into an image.
        BlockView::copyToWorking(rig.image, rig.working.data());
        quint8 *block = BlockView::block(kind, index, rig.working.data());
        TThread *t = &rig.thread;
        const quint8 *model = rig.model();
        const auto i = quint8(index);
        switch (kind) {
        case BlockView::Link:
            // Only the link window takes the scripted prompts, which answer its questions without
            // a person.
            return std::make_unique<WLink>(t, model, block, i, level, prompts);
        case BlockView::Mux:
            return std::make_unique<WMux>(model, block, level);
        case BlockView::Mac:
            return std::make_unique<WMac>(t, model, block, level, false);
        case BlockView::Phy:
            return std::make_unique<WPhy>(t, model, block, level, false);
        case BlockView::Codec:
            return std::make_unique<WCodec>(block, level);
        case BlockView::Radio:
            return std::make_unique<WRadio>(t, model, block, i, level, false);
        case BlockView::Input:
            return std::make_unique<WInput>(t, model, block, i, level, false);
        case BlockView::Output:
            return std::make_unique<WOutput>(t, model, block, i, level, false);
        case BlockView::Encoder:
            return std::make_unique<WEncoder>(t, block, level, false);
        case BlockView::Decoder:
            return std::make_unique<WDecoder>(t, block, i, level, false);
        case BlockView::Gpio:
            return std::make_unique<WGpio>(t, model, block, i, level, false);
        case BlockView::Record:
            // The recorder window also gets the block at the record-level offset, which holds its
            // level settings apart from its own block.
            return std::make_unique<WRecord>(t, model, block, rig.block(BlockView::RecordLevelOffset), level, false);
        case BlockView::Amp:
            return std::make_unique<WAmp>(t, block, level, false);
        }
        return {};
    }

    // The image after the window opened on it has had change made to it and was saved.
    TDev saved(const TDev &image, BlockView::Kind kind, int index, const std::function<void(QWidget *)> &change = {})
    {
        // The window must stay alive until after the save click, which writes its widgets into the
        // working copy.
        const std::unique_ptr<QWidget> window = open(image, kind, index);
        if (change)
            change(window.get());
        EditorRig::button(window.get(), "bSave")->click();
        // The saved block is stored over a copy of the given image, so bytes outside the block
        // stay as they were.
        TDev result = image;
        BlockView::storeView(kind, index, rig.working.data(), result);
        return result;
    }

    // The image as every window saves it unchanged.
    TDev savedByEveryWindow(TDev image)
    {
        // Windows are saved one after another in creation order, each on the image the last one
        // produced, so the result holds every window's rewriting at once.
        for (const auto &[kind, index] : DevImage::creationOrder())
            image = saved(image, kind, index);
        return image;
    }

    // A new configuration's blocks as the windows write their defaults (at level 0, unseen).
    TDev defaults(quint16 model)
    {
        // Starts from a freshly created image of the model and lets each window at level 0 write
        // its defaults into its block.
        TDev image = DevImage::create(model, Day);
        for (const auto &[kind, index] : DevImage::creationOrder()) {
            // Opening at level 0 is enough: the window writes its defaults as it is built, and the
            // block is stored while the window is still open.
            const std::unique_ptr<QWidget> window = open(image, kind, index, 0);
            BlockView::storeView(kind, index, rig.working.data(), image);
        }
        return image;
    }

    EditorRig rig;
    ScriptedPrompts prompts;
};

QString firstDifference(const TDev &a, const TDev &b)
{
    // Words are compared two bytes at a time from offset 0, so the message names the first
    // differing word's even offset.
    for (int offset = 0; offset < TDev::Size; offset += 2) {
        if (a.word(offset) != b.word(offset))
            return QStringLiteral("offset %1: 0x%2 != 0x%3")
                .arg(offset)
                .arg(a.word(offset), 4, 16)
                .arg(b.word(offset), 4, 16);
    }
    // An empty text means the two images are equal word for word.
    return {};
}

// A random value the field can take in image, as its text.
QString randomValue(RandomSettings &random, const TDev &image, const SettingField &field)
{
    // Only the field is randomized, on a copy, so the value suits the image's other settings and
    // reads back through the description's own text.
    TDev dev = image;
    random.randomize(dev, field);
    return SettingValue::text(dev, field);
}
} // namespace

// Each test compares the editor windows with the settings description on the same images, built by
// RandomSettings from a fixed seed so failures repeat.
class TestSettingsEditors : public QObject
{
    Q_OBJECT

    // Both models, each with three seeds.
    static void addModels()
    {
        // Six rows in all: each of the three seeds for each of the two models.
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("seed");
        for (const int seed : {1, 2, 3}) {
            QTest::addRow("LT %d", seed) << int(TDev::ModelLT) << seed;
            QTest::addRow("NT %d", seed) << int(TDev::ModelNT) << seed;
        }
    }

private slots:
    // Windows format numbers in the locale the environment gives, so the same locale must be in
    // force for every test.
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void newConfigurationsHaveTheWindowsDefaults_data() { addModels(); }
    void newConfigurationsHaveTheWindowsDefaults()
    {
        QFETCH(int, model);
        Windows windows{quint16(model)};
        // Both images are made on the same day, so any difference comes from the blocks the
        // windows write.
        const TDev fromWindows = windows.defaults(quint16(model));
        const TDev fromDescription = SettingsDescription::newImage(quint16(model), Day);
        QVERIFY2(std::memcmp(fromWindows.bytes, fromDescription.bytes, TDev::Size) == 0,
                 qPrintable(firstDifference(fromWindows, fromDescription)));
    }

    // Each window writes its block's defaults as config/ gives them over whatever the block held: unseen at
    // level 0 for a new configuration, and on "Сброс" in an open window (the radio interface's keeps the
    // type it shows).
    void eachWindowWritesTheConfiguredDefaults_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("reset");
        for (const bool reset : {false, true}) {
            QTest::addRow("LT%s", reset ? " Сброс" : "") << int(TDev::ModelLT) << reset;
            QTest::addRow("NT%s", reset ? " Сброс" : "") << int(TDev::ModelNT) << reset;
        }
    }
    void eachWindowWritesTheConfiguredDefaults()
    {
        QFETCH(int, model);
        QFETCH(bool, reset);
        // The record area is filled with random bytes, seeded by the model, so a default that a
        // window does not write shows up as a mismatch.
        TDev noise = DevImage::create(quint16(model), Day);
        QRandomGenerator random{quint32(model)};
        for (int offset = TDev::RecordOffset; offset < TDev::RecordOffset + TDev::RecordSize; ++offset)
            noise.bytes[offset] = quint8(random.bounded(256));
        Windows windows{quint16(model)};
        const bool lt = ControllerModel::isLT(quint16(model));
        for (const auto &[kind, index] : DevImage::creationOrder()) {
            // With reset the window is opened at the highest level so its reset button is shown
            // and can be clicked; without it, level 0 makes the window write its defaults unseen.
            const std::unique_ptr<QWidget> window = windows.open(noise, kind, index, reset ? Highest : 0);
            if (reset)
                EditorRig::button(window.get(), "bReset")->click();
            TDev written = noise;
            BlockView::storeView(kind, index, windows.rig.working.data(), written);
            // Read for every kind, but used only for a radio window after reset, whose defaults
            // depend on the type it shows.
            const quint16 shownType = written.word(BlockView::blockOffset(BlockView::Radio, index));
            const SettingDefaults::Words expected = reset && kind == BlockView::Radio
                                                        ? SettingDefaults::radio(lt, index, shownType)
                                                        : SettingDefaults::words(quint16(model), kind, index);
            // An empty list would let the loop below pass without checking anything.
            QVERIFY(!expected.isEmpty());
            for (const auto &[offset, value] : expected)
                QVERIFY2(written.word(offset) == value, qPrintable(QString("kind %1 index %2 offset %3: 0x%4, not 0x%5")
                                                                       .arg(kind)
                                                                       .arg(index)
                                                                       .arg(offset)
                                                                       .arg(written.word(offset), 4, 16)
                                                                       .arg(value, 4, 16)));
        }
    }

    void windowsSaveWhatTheDescriptionShows_data() { addModels(); }
    void windowsSaveWhatTheDescriptionShows()
    {
        QFETCH(int, model);
        QFETCH(int, seed);
        RandomSettings random{quint32(seed)};
        const TDev image = random.image(quint16(model));
        Windows windows{quint16(model)};
        // All windows save the image in turn, so each field is compared after every window has had
        // its chance to rewrite it.
        const TDev saved = windows.savedByEveryWindow(image);
        const SettingsDescription &description = SettingsDescription::of(quint16(model));
        for (const SettingField &field : description.fields()) {
            // Fields that do not apply to this image are skipped, since their bits need not
            // survive a save.
            if (description.applies(field, image))
                QCOMPARE(SettingValue::text(saved, field), SettingValue::text(image, field));
        }
    }

    void windowsShowWhatTheDescriptionSets_data() { addModels(); }
    void windowsShowWhatTheDescriptionSets()
    {
        QFETCH(int, model);
        QFETCH(int, seed);
        // The seed is offset by 100 so these images differ from those of the other tests with the
        // same seed.
        RandomSettings random(quint32(seed) + 100);
        const TDev image = random.image(quint16(model));
        Windows windows{quint16(model)};
        const SettingsDescription &description = SettingsDescription::of(quint16(model));
        for (const SettingField &field : description.fields()) {
            const SettingGroup &group = description.group(field);
            // Only block settings have windows here, and only settings that apply to the image are
            // shown.
            if (group.section != SettingGroup::Block || !description.applies(field, image))
                continue;
            const QString value = randomValue(random, image, field);
            TDev set = image;
            // An empty text from write means the value was accepted.
            QCOMPARE(SettingValue::write(set, field, value), QString());
            // Brings the settings that depend on this one into line, as the description does after
            // a change, so the image is one the window can show.
            description.follow(set, field, image);
            const std::unique_ptr<QWidget> window = windows.open(set, group.kind, group.index);
            // The adapter is built on the edited image, so a dial's value is read in the image the
            // window was opened on.
            QVERIFY2(adapterFor(field, group, set).get(window.get()) == value, qPrintable(field.key + " = " + value));
        }
    }

    void savedWidgetsGiveTheDescriptionsBytes_data() { addModels(); }
    void savedWidgetsGiveTheDescriptionsBytes()
    {
        QFETCH(int, model);
        QFETCH(int, seed);
        RandomSettings random(quint32(seed) + 200);
        Windows windows{quint16(model)};
        // As the windows save it: the bits a window rebuilds on saving are then as it rebuilds them.
        const TDev image = windows.savedByEveryWindow(random.image(quint16(model)));
        const SettingsDescription &description = SettingsDescription::of(quint16(model));
        for (const SettingField &field : description.fields()) {
            const SettingGroup &group = description.group(field);
            if (group.section != SettingGroup::Block || !description.applies(field, image))
                continue;
            // The value is drawn on the normalized image, so it suits the settings the windows
            // keep.
            const QString value = randomValue(random, image, field);
            TDev set = image;
            QCOMPARE(SettingValue::write(set, field, value), QString());
            description.follow(set, field, image);
            // Built on the unedited image, which is the one the window is opened on, so a dial
            // code is worked out in the window's own image.
            const Adapter adapter = adapterFor(field, group, image);
            const TDev edited =
                windows.saved(image, group.kind, group.index, [&](QWidget *window) { adapter.set(window, value); });
            // The whole image must match, not just the field, so anything the window changes
            // beyond the field and its followers is caught.
            QVERIFY2(std::memcmp(edited.bytes, set.bytes, TDev::Size) == 0,
                     qPrintable(field.key + " = " + value + ": " + firstDifference(edited, set)));
        }
    }

    void storedValuesBeyondTheWindowShowAsTheWindowSavesThem_data()
    {
        QTest::addColumn<int>("model");
        // Offset and value pairs, in that order, written as words into a new image before the
        // window opens on it.
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QString>("key");
        const int lt = TDev::ModelLT;
        const int nt = TDev::ModelNT;
        QTest::newRow("T0 beyond 164 ticks") << lt << QList<int>{304, 200} << "ip_channel.1.t0_ms";
        QTest::newRow("N1 code 40") << lt << QList<int>{296, 40} << "ip_channel.1.n1_bytes";
        QTest::newRow("port 0") << lt << QList<int>{286, 0} << "ip_channel.1.port";
        QTest::newRow("T2 above T1") << lt << QList<int>{306, 4, 308, 9} << "ip_channel.1.t2_ms";
        QTest::newRow("T2 above a T1 of 0 ticks") << lt << QList<int>{306, 0, 308, 9} << "ip_channel.1.t2_ms";
        QTest::newRow("line code 12") << nt << QList<int>{96, 0x1664} << "input.1.additional_line_db";
        QTest::newRow("gain code 125") << lt << QList<int>{100, 0x107D} << "input.1.gain_db";
        QTest::newRow("attenuation step 127") << lt << QList<int>{132, 0x5C7F} << "output.1.receiver_1.level_db";
        QTest::newRow("radio type 9") << lt << QList<int>{4, 9} << "radio.1.type";
        QTest::newRow("pin function 2") << nt << QList<int>{4, 0, 12, 2} << "radio.1.pin_2.function";
        QTest::newRow("rate 12") << lt << QList<int>{204, 12} << "encoder.1.rate";
        QTest::newRow("decoder length 12") << lt << QList<int>{224, 12} << "decoder.1.length_ms";
        QTest::newRow("NT port mode 3") << nt << QList<int>{702, 3} << "gpio.1.mode";
        QTest::newRow("LT port 1 mode 2") << lt << QList<int>{702, 2} << "gpio.1.mode";
        QTest::newRow("LT port 1 mode 3") << lt << QList<int>{702, 3} << "gpio.1.mode";
        QTest::newRow("poll 150 ticks") << lt << QList<int>{704, 150} << "gpio.1.poll_ms";
        QTest::newRow("LT matrix radio 2") << lt << QList<int>{318, 1} << "mux.1.radio";
        QTest::newRow("modulation 0x1234") << lt << QList<int>{194, 0x1234} << "amplifier.modulation";
    }

    void storedValuesBeyondTheWindowShowAsTheWindowSavesThem()
    {
        QFETCH(int, model);
        QFETCH(QList<int>, words);
        QFETCH(QString, key);
        TDev image = SettingsDescription::newImage(quint16(model), Day);
        for (int i = 0; i < words.size(); i += 2)
            image.setWord(words[i], quint16(words[i + 1]));
        const SettingsDescription &description = SettingsDescription::of(quint16(model));
        // The key must be in the description; a missing key would dereference nothing.
        const SettingField &field = *description.find(key);
        const SettingGroup &group = description.group(field);
        Windows windows{quint16(model)};
        // The window is saved unchanged, so any rewriting of a value it cannot show comes from the
        // window alone.
        const TDev saved = windows.saved(image, group.kind, group.index);
        // The window saves the value the description shows, as the description writes it.
        TDev shown = saved;
        // Writes into the saved image the text the description shows for the original image, so
        // the comparison below covers only this field's bits.
        QCOMPARE(SettingValue::write(shown, field, SettingValue::text(image, field)), QString());
        // Stored bytes are compared as hex so that a mismatch message shows the bytes themselves.
        QCOMPARE(SettingValue::stored(saved, field).toHex(), SettingValue::stored(shown, field).toHex());
    }
};

QTEST_MAIN(TestSettingsEditors)
#include "tst_settingseditors.moc"
