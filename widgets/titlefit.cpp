#include "titlefit.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace {
// Icon, the buttons some window managers show on every window, and the margins, in lines of the title font.
constexpr int DecorationLines = 8;

void dialogTitleBar(QDialog *dialog)
{
    // A dialog is neither minimized nor maximized: only the close button takes room beside the title.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}
} // namespace

int TitleFit::width(const QWidget *window)
{
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(window->windowTitle()) + DecorationLines * metrics.height();
}

void TitleFit::apply(QDialog *dialog)
{
    dialogTitleBar(dialog);
    const int needed = width(dialog);
    if (dialog->maximumWidth() < needed)
        dialog->setMaximumWidth(needed);
    if (dialog->minimumWidth() < needed)
        dialog->setMinimumWidth(needed);
}

void TitleFit::apply(QMessageBox *box)
{
    dialogTitleBar(box);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(width(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}
