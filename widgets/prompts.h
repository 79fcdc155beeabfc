#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every modal question the shell asks goes through here, so tests can answer
// them without hunting for windows. The base class shows the real dialogs.
class Prompts
{
public:
    virtual ~Prompts();

    // A warning box with a single OK button.
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    // A question with two buttons: true for yes (the default button), false for no (also Esc).
    virtual bool question(QWidget *parent, const QString &title, const QString &text, const QString &yes,
                          const QString &no);
    // The chosen path, or an empty string when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter);
    // Runs the dialog modally and returns its result code. A dialog marked
    // delete-on-close is gone when this returns, as with QDialog::exec().
    virtual int exec(QDialog *dialog);
};
