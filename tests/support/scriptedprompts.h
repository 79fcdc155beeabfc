#pragma once

#include "prompts.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

// Answers the shell's modal questions from a script and keeps what was asked.
// Header only and without Q_OBJECT, so areas without widgets can ignore it.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        QString title;
        QString text;
    };
    struct FileAsked
    {
        QString caption;
        QString filter;
    };

    void warning(QWidget *, const QString &title, const QString &text) override { warnings.append({title, text}); }
    bool question(QWidget *, const QString &title, const QString &text, const QString &yes, const QString &no) override
    {
        questions.append({title, text});
        buttons.append({yes, no});
        // Without a scripted answer the default button (yes) is taken, as Enter would.
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString openFileName(QWidget *, const QString &caption, const QString &filter) override
    {
        fileDialogs.append({caption, filter});
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    int choice(QWidget *, const QString &title, const QString &text, const QStringList &offered) override
    {
        questions.append({title, text});
        buttons.append(offered);
        // Without a scripted answer the default button (the first) is taken, as Enter would.
        return choices.isEmpty() ? 0 : choices.takeFirst();
    }
    // Hands the dialog to onDialog (which may fill and click it) and, like QDialog::exec(),
    // deletes a delete-on-close dialog before returning. Without a script the dialog is rejected.
    int exec(QDialog *dialog) override
    {
        dialogs.append(dialog->windowTitle());
        QPointer<QDialog> guard(dialog);
        const int result = onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        if (guard && guard->testAttribute(Qt::WA_DeleteOnClose)) {
            delete guard.data();
        }
        return result;
    }

    // The script.
    QList<bool> answers;
    QList<int> choices;
    // The filter each save dialog reports as chosen; without one, the first of its filters.
    QStringList chosenFilters;
    QStringList fileNames;
    std::function<int(QDialog *)> onDialog;
    // Runs while a save dialog is open, as the events the real dialog's loop delivers would.
    std::function<void()> whileSaving;

    // What was asked, in order.
    QList<Asked> warnings;
    QList<Asked> questions;
    QList<QStringList> buttons;
    QList<FileAsked> fileDialogs;
    QStringList dialogs;

protected:
    QString askSaveFileName(QWidget *, const QString &caption, const QString &filter, const QString &,
                            QString *chosenFilter) override
    {
        fileDialogs.append({caption, filter});
        if (whileSaving)
            whileSaving();
        *chosenFilter =
            chosenFilters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosenFilters.takeFirst();
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
};
