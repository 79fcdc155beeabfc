#pragma once

#include <QString>
#include <QStringList>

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
    // A question with several answers: the index of the chosen button. The first button is the
    // default, the last one is taken on Esc and stands for "leave everything as it is".
    virtual int choice(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons);
    // The chosen path, or an empty string when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter);
    // The chosen path, or an empty string when cancelled. A new file's name given without a suffix
    // gets the suffix of the chosen filter ("*.log"), or defaultSuffix when that filter names none.
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix = QString());
    // Runs the dialog modally and returns its result code. A dialog marked
    // delete-on-close is gone when this returns, as with QDialog::exec().
    virtual int exec(QDialog *dialog);

    // A window's title as a dialog's caption: without the "[*]" that marks unsaved changes.
    static QString titleOf(const QWidget *window);
    // The suffix of a filter's first pattern: "log" for "файл трассировки (*.log)", empty for "*.*".
    static QString filterSuffix(const QString &filter);

protected:
    // The save dialog itself: the path as given, and the filter chosen in it.
    virtual QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &defaultSuffix, QString *chosenFilter);
};
