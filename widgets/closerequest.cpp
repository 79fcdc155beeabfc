#include "closerequest.h"

#include <QEvent>
#include <QWidget>

CloseRequest::CloseRequest(QWidget *window, Elsewhere elsewhere, std::function<void()> cancel,
                           std::function<bool()> running)
    : QObject(window), window(window), elsewhere(elsewhere), cancel(std::move(cancel)), running(std::move(running))
{
    window->installEventFilter(this);
}

CloseRequest *CloseRequest::cancelling(QWidget *window, std::function<void()> cancel)
{
    return new CloseRequest(window, Elsewhere::Cancels, std::move(cancel), {});
}

CloseRequest *CloseRequest::refusedWhileRunning(QWidget *window, std::function<bool()> running)
{
    return new CloseRequest(window, Elsewhere::RefusedWhileRunning, {}, std::move(running));
}

void CloseRequest::request(bool keep)
{
    if (elsewhere == Elsewhere::Cancels)
        cancel();
    ask(keep);
}

void CloseRequest::ask(bool keep)
{
    if (asked)
        return;
    asked = true;
    emit asks(window->windowTitle(), keep);
}

bool CloseRequest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window || event->type() != QEvent::Close)
        return false;
    if (elsewhere == Elsewhere::Cancels) {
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
    return false;
}
