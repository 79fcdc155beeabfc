#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QWidget;

// How a window that follows a job asks the main window to close it (its reqClose): once, whichever way
// the close comes. Its own button or timer asks with the keep the window gives for now. A close from
// elsewhere (the close box, the window commands, the main window closing all of them) is either the
// window's cancel, or, for a job that cannot be stopped, refused while the job runs and its button's
// afterwards.
class CloseRequest : public QObject
{
    Q_OBJECT

public:
    // What the window's button would ask now: keep the job's outcome (a read image, a verified write).
    using Keep = std::function<bool()>;

    // A close from elsewhere is the window's cancel: it asks without keep. cancel lets go of the job; it runs
    // on every request and every close, since the main window may free what the job fills before the window
    // is deleted.
    static CloseRequest *cancelling(QWidget *window, std::function<void()> cancel, Keep keep = {});
    // A close from elsewhere is refused while running() says the job runs and the window has not asked;
    // after the job it asks as the button does, so that a load that went well is kept.
    static CloseRequest *refusedWhileRunning(QWidget *window, std::function<bool()> running, Keep keep);

    // The window's own button or timer.
    void request();

Q_SIGNALS:
    // Connected to the window's reqClose; name is the window's title.
    void asks(QString name, bool keep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CloseRequest(QWidget *window, std::function<void()> cancel, std::function<bool()> running, Keep keep);
    void ask(bool keeping);

    QWidget *const window;
    const std::function<void()> cancel;
    const std::function<bool()> running;
    const Keep keep;
    bool asked = false;
};
