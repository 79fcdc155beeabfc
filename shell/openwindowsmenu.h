#pragma once

#include <QObject>

class QActionGroup;
class QMdiArea;
class QMenu;

// The open child windows at the end of the "Окно" menu, the current one checked; choosing one brings it
// to the front. The list is made anew each time the menu opens.
class OpenWindowsMenu : public QObject
{
    Q_OBJECT

public:
    OpenWindowsMenu(QMenu *menu, QMdiArea *area);

private:
    void rebuild();

    QMenu *const menu;
    QMdiArea *const area;
    QActionGroup *const listed;
};
