/*
 * Ties a checkable button to the window's start and stop calls and keeps the running flag and
 * button text in step.
 */
#include "runcontrol.h"

#include "runbuttontexts.h"

#include <QPushButton>
#include <utility>

RunControl::RunControl(QWidget *window, QPushButton *run, QPushButton *close, bool connected,
                       std::function<void()> start, std::function<void()> stop)
    : QObject(window), window(window), button(run), start(std::move(start)), stop(std::move(stop))
{
    button->setEnabled(connected);
    connect(button, &QPushButton::toggled, this, &RunControl::run);
    connect(close, &QPushButton::clicked, this, &RunControl::quit);
}

void RunControl::run(bool on)
{
    // The button's toggle comes back here.
    if (button->isChecked() != on) {
        button->setChecked(on);
        return;
    }
    // A repeated toggle to the same state calls neither start nor stop twice.
    if (on == running)
        return;
    if (!on) {
        halt();
        return;
    }
    start();
    running = true;
    button->setText(RunButtonTexts::stop());
    // A start that waited on a dialog may have seen the connection go, which released the button.
    if (!button->isChecked())
        halt();
}

void RunControl::setConnected(bool on)
{
    // Unchecking a checked button emits toggled(false), which halts a run through run.
    button->setChecked(false);
    button->setEnabled(on);
}

void RunControl::quit()
{
    emit closeRequested(window->windowTitle(), false);
}

void RunControl::windowClosing()
{
    // A window that never started calls no stop.
    if (running)
        halt();
}

void RunControl::halt()
{
    // stop runs before running turns false, as the constructor's contract requires.
    stop();
    running = false;
    button->setText(RunButtonTexts::start());
}
