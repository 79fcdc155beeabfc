#pragma once

#include "accesslevel.h"
#include "blockview.h"

#include <QObject>
#include <QSignalMapper>
#include <memory>
class BlockEditor;
class QAbstractButton;
class QComboBox;
class QTimer;
class QWidget;
class TThread;

// The part every configuration editor shares: the four buttons, the defaults mode, closing with or
// without keeping the block, the debounced live test and the reaction to the connection. Each editor
// window owns one and forwards its slots to it; the editor itself is its form and a BlockEditor.
//
// Construction, in the editor's constructor:
//   frame(this, *this, BlockView::Input, thread, level)   window set up to delete itself on close
//   ui->setupUi(this); fill the combo boxes
//   frame.attach(connected)                               bTest enabled by connected, buttons wired
//   connect the editor's own widget signals to its slots
//   frame.watch(widget, &Widget::signal, id) ...          live widgets into the change mapper
//   editor-specific additions (register numbers ...)
//   frame.start()                                         load and follow conn(bool), or at level 0
//                                                         write the defaults and close unseen
class EditorFrame : public QObject
{
    Q_OBJECT

public:
    enum class TestButton {
        None,      // no bTest on the form
        Checkable, // "Контроль": toggles the live test
        Inert,     // on the form, but the block has no live write: disabled, its tool tip says why
        Plain,     // "Тест": each click stores and sends the block once
    };
    enum class ConnRule {
        None,       // conn(bool) changes nothing
        Standard,   // test mode ends; bTest enabled only while connected
        EnableOnly, // bTest unchecked and enabled only while connected
    };
    // How one kind of editor differs from the others.
    struct Traits
    {
        TestButton button;
        int debounceMs;
        ConnRule conn;
    };
    static Traits traits(BlockView::Kind kind);
    // The tool tip of a test button that has nothing to send.
    static QString inertTestTip();

    // window is the editor itself, editor its block side; thread may be null in defaults mode.
    EditorFrame(QWidget *window, BlockEditor &editor, BlockView::Kind kind, TThread *thread, quint8 level);

    void attach(bool connected);
    // Registers a live widget: each emission of signal while test mode is on notes id.
    template <class Widget, class Signal> void watch(Widget *widget, Signal signal, int id)
    {
        registerWidget(widget, id);
        connect(widget, signal, mapper, qOverload<>(&QSignalMapper::map));
    }
    void start();

    quint8 level() const { return lvl; }
    // 0 is the defaults mode: the window writes its block's defaults and closes without being shown.
    bool defaultsMode() const { return lvl == AccessLevel::Defaults; }
    quint32 pending() const { return pendingMask; }
    QTimer *testTimer() const { return timer; }

    // The designer form laid out in window, for editors whose members need its widgets at construction.
    template <class Form> static std::unique_ptr<Form> setUpForm(QWidget *window)
    {
        auto form = std::make_unique<Form>();
        form->setupUi(window);
        return form;
    }

    // A combo box set from a stored number: values outside its list select the nearest end.
    static int setClampedIndex(QComboBox *box, int value);

    // The editors' slots Quit(), Save(), Default(), Test(bool), TestSet(int), TestStt(), Test()
    // and Conn(bool) forward here.
    void quit();
    void save();
    void setDefaults();
    void test(bool on);
    void testSet(int id);
    void testStt();
    void testOnce();
    void conn(bool connected);

Q_SIGNALS:
    void reqClose(QString name, bool keep);

protected:
    // A window closed by its close box or by the window commands asks to close without keeping, as
    // "Закрыть" does, so the shell puts the image's bytes back over what it changed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerWidget(QObject *widget, int id);
    void requestClose(bool keep);

    QWidget *const window;
    BlockEditor &editor;
    const Traits rules;
    TThread *const thread;
    const quint8 lvl;
    QTimer *const timer;
    QSignalMapper *const mapper;
    QAbstractButton *bTest = nullptr;
    quint32 pendingMask = 0;
    // The window has asked the shell to close it; its own closing then asks nothing more.
    bool closeRequested = false;
};
