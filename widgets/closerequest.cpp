/*
 * Turns a window's close events, or its own request, into one asks signal through an event filter;
 * asked turns every later route into a no-op. The two factories choose whether a close cancels the
 * job or is refused while it runs.
 */
#include "closerequest.h"

#include <QEvent>
#include <QWidget>

CloseRequest::CloseRequest(QWidget *window, std::function<void()> cancel, std::function<bool()> running, Keep keep)
    : QObject(window), window(window), cancel(std::move(cancel)), running(std::move(running)), keep(std::move(keep))
{
    window->installEventFilter(this);
}

CloseRequest *CloseRequest::cancelling(QWidget *window, std::function<void()> cancel, Keep keep)
{
    return new CloseRequest(window, std::move(cancel), {}, std::move(keep));
}

CloseRequest *CloseRequest::refusedWhileRunning(QWidget *window, std::function<bool()> running, Keep keep)
{
    return new CloseRequest(window, {}, std::move(running), std::move(keep));
}

void CloseRequest::request()
{
    if (cancel)
        cancel();
    ask(keep && keep());
}

void CloseRequest::ask(bool keeping)
{
    // Only the first ask emits.
    if (asked)
        return;
    asked = true;
    emit asks(window->windowTitle(), keeping);
}

bool CloseRequest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window || event->type() != QEvent::Close)
        return false;
    // A cancelling request has no running, so a close cancels and asks without keep, and the event
    // goes on to close the window.
    if (!running) {
        cancel();
        ask(false);
        return false;
    }
    if (!asked && running()) {
        // Refusing keeps the window following its job, and keeps the main window from closing and waiting
        // for the worker meanwhile.
        event->ignore();
        return true;
    }
    // After the job, or once asked, a close acts as the button does: the cancel if any, then an
    // ask with keep.
    request();
    return false;
}
