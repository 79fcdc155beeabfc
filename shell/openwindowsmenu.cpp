/*
 * Rebuilds the window list at the menu's end each time the menu is about to show, grouping the
 * separator and the entries so that the next rebuild can delete exactly those.
 */
#include "openwindowsmenu.h"

#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

OpenWindowsMenu::OpenWindowsMenu(QMenu *menu, QMdiArea *area)
    : QObject(menu), menu(menu), area(area), listed(new QActionGroup(this))
{
    connect(menu, &QMenu::aboutToShow, this, &OpenWindowsMenu::rebuild);
}

void OpenWindowsMenu::rebuild()
{
    qDeleteAll(listed->actions());
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    if (windows.isEmpty()) {
        return;
    }
    listed->addAction(menu->addSeparator());
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *sub = windows.at(i);
        // The first nine get a number to choose them by.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        QAction *action = menu->addAction(number + sub->widget()->windowTitle());
        action->setCheckable(true);
        action->setChecked(sub == area->activeSubWindow());
        listed->addAction(action);
        // The sub-window may close while the menu still lists it; the guarded pointer then makes
        // the choice do nothing.
        connect(action, &QAction::triggered, area, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                area->setActiveSubWindow(sub);
        });
    }
}
