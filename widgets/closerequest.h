#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QWidget;

// How a window that follows a job asks the main window to close it (its reqClose): once, whichever way
// the close comes. Its own button or timer asks with the keep it chose; a close from elsewhere (the close
// box, the window commands, the main window closing all of them) is either the window's cancel or, for a
// job that cannot be stopped, refused while the job runs.
class CloseRequest : public QObject
{
    Q_OBJECT

public:
    // A close from elsewhere is a cancel: it asks without keep. cancel lets go of the job; it runs on every
    // request and every close, since the main window may free what the job fills before the window is
    // deleted.
    static CloseRequest *cancelling(QWidget *window, std::function<void()> cancel);
    // A close from elsewhere is refused while running() says the job runs and the window has not asked;
    // once the job has ended the window just goes, asking nothing.
    static CloseRequest *refusedWhileRunning(QWidget *window, std::function<bool()> running);

    // The window's own button or timer.
    void request(bool keep);

Q_SIGNALS:
    // Connected to the window's reqClose; name is the window's title.
    void asks(QString name, bool keep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Elsewhere { Cancels, RefusedWhileRunning };

    CloseRequest(QWidget *window, Elsewhere elsewhere, std::function<void()> cancel, std::function<bool()> running);
    void ask(bool keep);

    QWidget *const window;
    const Elsewhere elsewhere;
    const std::function<void()> cancel;
    const std::function<bool()> running;
    bool asked = false;
};
