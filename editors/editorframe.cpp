/*
 * Shared behaviour of the block editor windows, chosen per block kind from a traits table: the
 * test button's style, the debounce delay and the reaction to the connection. attach wires the
 * form's buttons, watched widgets feed a signal mapper, and start either loads the block or, in
 * defaults mode, writes the defaults and closes the window unseen. In test mode each change ORs
 * its id into a pending mask and restarts a single-shot timer; on timeout the editor stores and
 * live-writes the pending parts.
 */
#include "editorframe.h"

#include "blockeditor.h"
#include "tthread.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {
using Button = EditorFrame::TestButton;
using Conn = EditorFrame::ConnRule;

constexpr int Debounce = 250;
// The amplifier takes its settings a little faster.
constexpr int AmpDebounce = 200;

constexpr std::pair<BlockView::Kind, EditorFrame::Traits> FrameTable[] = {
    {BlockView::Link, {Button::None, Debounce, Conn::None}},
    {BlockView::Radio, {Button::Inert, Debounce, Conn::None}},
    {BlockView::Input, {Button::Checkable, Debounce, Conn::Standard}},
    {BlockView::Encoder, {Button::Inert, Debounce, Conn::None}},
    {BlockView::Decoder, {Button::Checkable, Debounce, Conn::Standard}},
    {BlockView::Mux, {Button::None, Debounce, Conn::None}},
    {BlockView::Gpio, {Button::Inert, Debounce, Conn::None}},
    {BlockView::Phy, {Button::Plain, Debounce, Conn::EnableOnly}},
    {BlockView::Mac, {Button::Inert, Debounce, Conn::None}},
    {BlockView::Output, {Button::Checkable, Debounce, Conn::Standard}},
    {BlockView::Record, {Button::Checkable, Debounce, Conn::Standard}},
    {BlockView::Amp, {Button::Checkable, AmpDebounce, Conn::Standard}},
    {BlockView::Codec, {Button::None, Debounce, Conn::None}},
};
} // namespace

EditorFrame::Traits EditorFrame::traits(BlockView::Kind kind)
{
    for (const auto &[k, t] : FrameTable) {
        if (k == kind)
            return t;
    }
    // Kinds missing from the table get no test button, the standard delay and no connection
    // handling.
    return {Button::None, Debounce, Conn::None};
}

QString EditorFrame::inertTestTip()
{
    return tr("Не действует: эти настройки контроллер получает только при записи конфигурации («Записать»)");
}

// The timer and mapper are children of the window, so they go with it.
EditorFrame::EditorFrame(QWidget *window, BlockEditor &editor, BlockView::Kind kind, TThread *thread, quint8 level)
    : window(window), editor(editor), rules(traits(kind)), thread(thread), lvl(level), timer(new QTimer(window)),
      mapper(new QSignalMapper(window))
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Values are shown with a dot whatever the user's locale.
    window->setLocale(QLocale::c());
    timer->setObjectName(QStringLiteral("testTimer"));
    timer->setSingleShot(true);
    timer->setInterval(rules.debounceMs);
    mapper->setObjectName(QStringLiteral("changeMapper"));
    window->installEventFilter(this);
}

void EditorFrame::attach(bool connected)
{
    // An inert button is disabled here and never stored in bTest, so conn() leaves it alone.
    if (rules.button == Button::Inert) {
        // A button that would look as if it tried the settings on the controller, and send nothing.
        if (auto *inert = window->findChild<QAbstractButton *>(QStringLiteral("bTest"))) {
            inert->setEnabled(false);
            inert->setToolTip(inertTestTip());
        }
    } else if (rules.button != Button::None) {
        bTest = window->findChild<QAbstractButton *>(QStringLiteral("bTest"));
    }
    if (bTest) {
        bTest->setEnabled(connected);
        // A plain button sends once per click; a checkable one turns test mode on and off.
        if (rules.button == Button::Plain)
            connect(bTest, &QAbstractButton::clicked, this, &EditorFrame::testOnce);
        else
            connect(bTest, &QAbstractButton::toggled, this, &EditorFrame::test);
    }
    if (auto *reset = window->findChild<QAbstractButton *>(QStringLiteral("bReset")))
        connect(reset, &QAbstractButton::clicked, this, &EditorFrame::setDefaults);
    if (auto *saveButton = window->findChild<QAbstractButton *>(QStringLiteral("bSave")))
        connect(saveButton, &QAbstractButton::clicked, this, &EditorFrame::save);
    if (auto *close = window->findChild<QAbstractButton *>(QStringLiteral("bClose")))
        connect(close, &QAbstractButton::clicked, this, &EditorFrame::quit);
}

void EditorFrame::registerWidget(QObject *widget, int id)
{
    mapper->setMapping(widget, id);
}

void EditorFrame::start()
{
    if (defaultsMode()) {
        setDefaults();
        // Never shown and never in the shell's table: nobody is asked.
        closeRequested = true;
        window->close();
        return;
    }
    editor.load();
    if (thread)
        connect(thread, &TThread::conn, this, &EditorFrame::conn);
}

int EditorFrame::setClampedIndex(QComboBox *box, int value)
{
    // With three items, 7 selects index 2 and -1 selects index 0.
    const int index = qBound(0, value, box->count() - 1);
    box->setCurrentIndex(index);
    return index;
}

void EditorFrame::quit()
{
    requestClose(false);
}

void EditorFrame::save()
{
    // A number still being typed is part of what the user sees and saves.
    const QList<QAbstractSpinBox *> boxes = window->findChildren<QAbstractSpinBox *>();
    for (QAbstractSpinBox *box : boxes)
        box->interpretText();
    // A failed store leaves the window open.
    if (editor.store())
        requestClose(true);
}

void EditorFrame::requestClose(bool keep)
{
    // Set before the signal, so the window's own close event that may follow emits nothing more.
    closeRequested = true;
    emit reqClose(window->windowTitle(), keep);
}

bool EditorFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Close && !closeRequested)
        requestClose(false);
    return false;
}

void EditorFrame::setDefaults()
{
    editor.defaults();
    editor.load();
}

void EditorFrame::test(bool on)
{
    pendingMask = 0;
    timer->stop();
    if (on) {
        // UniqueConnection keeps repeated toggles from connecting the slots twice.
        connect(timer, &QTimer::timeout, this, &EditorFrame::testStt, Qt::UniqueConnection);
        connect(mapper, &QSignalMapper::mappedInt, this, &EditorFrame::testSet, Qt::UniqueConnection);
    } else {
        disconnect(timer, &QTimer::timeout, this, &EditorFrame::testStt);
        disconnect(mapper, &QSignalMapper::mappedInt, this, &EditorFrame::testSet);
    }
    if (!on && bTest)
        bTest->setChecked(false);
}

void EditorFrame::testSet(int id)
{
    // Each change restarts the timer and ORs its id, a bit value, into the mask. For example,
    // decoder changes with ids 1 and 2 within 250 ms give one write with mask 3, sent 250 ms after
    // the last change.
    timer->start(rules.debounceMs);
    pendingMask |= quint32(id);
}

void EditorFrame::testStt()
{
    timer->stop();
    if (editor.store() && thread)
        editor.liveWrite(*thread, pendingMask);
    // The mask is cleared even when store fails, so those changes are not resent on the next
    // timeout.
    pendingMask = 0;
}

void EditorFrame::testOnce()
{
    if (editor.store() && thread)
        editor.liveWrite(*thread, ~quint32(0));
}

void EditorFrame::conn(bool connected)
{
    if (!bTest)
        return;
    switch (rules.conn) {
    case Conn::None:
        return;
    case Conn::Standard:
        // Unchecking a checked button emits toggled(false), which ends test mode through test().
        bTest->setChecked(false);
        if (!connected)
            test(false);
        break;
    case Conn::EnableOnly:
        bTest->setChecked(false);
        break;
    }
    // Conn::None returned above, so such a button stays enabled as attach set it.
    bTest->setEnabled(connected);
}
