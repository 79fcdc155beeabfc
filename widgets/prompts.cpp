/*
 * Shows the real modal dialogs behind Prompts: message boxes for warnings, two-way questions and
 * multi-way choices, and file dialogs for opening and saving. Each message box gets a dialog title
 * bar and enough width for its title from TitleFit before it runs. Saving takes two steps:
 * askSaveFileName shows the dialog and keeps its default suffix in step with the chosen filter,
 * then saveFileName adds a suffix only to a new name that has none.
 */
#include "prompts.h"

#include "titlefit.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

Prompts::~Prompts() = default;

void Prompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    // The texts name files: a name with markup in it is shown as it is, not as rich text.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    TitleFit::apply(&box);
    box.exec();
}

bool Prompts::question(QWidget *parent, const QString &title, const QString &text, const QString &yes,
                       const QString &no)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton *noButton = box.addButton(no, QMessageBox::NoRole);
    box.setDefaultButton(yesButton);
    box.setEscapeButton(noButton);
    TitleFit::apply(&box);
    box.exec();
    // Esc and closing the box both press the no button, so anything but the yes button gives
    // false.
    return box.clickedButton() == yesButton;
}

QString Prompts::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

int Prompts::choice(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QPushButton *> added;
    for (int i = 0; i < buttons.size(); ++i) {
        // Roles go by position: "Save", "Discard", "Cancel" get accept, destructive and reject. A
        // single button is checked as i == 0 first, so it takes the accept role.
        const QMessageBox::ButtonRole role = i == 0                    ? QMessageBox::AcceptRole
                                             : i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                                       : QMessageBox::DestructiveRole;
        added.append(box.addButton(buttons.at(i), role));
    }
    // An empty list shows no box at all.
    if (added.isEmpty()) {
        return -1;
    }
    box.setDefaultButton(added.constFirst());
    box.setEscapeButton(added.constLast());
    TitleFit::apply(&box);
    box.exec();
    const int chosen = int(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    // A press that matches no added button counts as the last one; with three buttons that is 2.
    return chosen < 0 ? int(added.size()) - 1 : chosen;
}

QString Prompts::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                              const QString &defaultSuffix)
{
    QString chosenFilter;
    QString path = askSaveFileName(parent, caption, filter, defaultSuffix, &chosenFilter);
    // A file that is there was chosen as it is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    // Path "/tmp/run" with filter "Log (*.log)" becomes "/tmp/run.log". A "*.*" filter has no
    // suffix, so defaultSuffix is used instead.
    QString suffix = filterSuffix(chosenFilter);
    if (suffix.isEmpty()) {
        suffix = defaultSuffix;
    }
    return suffix.isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

QString Prompts::askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix, QString *chosenFilter)
{
    // The dialog adds the suffix itself, so its question about an existing file is asked of the
    // name that will be written.
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto followFilter = [&dialog, defaultSuffix](const QString &chosen) {
        const QString suffix = filterSuffix(chosen);
        dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
    };
    // The filter shown first gets its suffix here, since the connection below covers only filters
    // picked later in the dialog.
    followFilter(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    // On cancel, chosenFilter stays untouched, and the empty path makes saveFileName return at its
    // first check.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString Prompts::titleOf(const QWidget *window)
{
    // Every "[*]" is removed from the returned copy, wherever it stands.
    return window->windowTitle().remove(QStringLiteral("[*]"));
}

QString Prompts::filterSuffix(const QString &filter)
{
    // Only the first pattern counts, so "Text (*.txt *.log)" gives "txt". Being static, the
    // expression is built once and shared by every call.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

int Prompts::exec(QDialog *dialog)
{
    return dialog->exec();
}
