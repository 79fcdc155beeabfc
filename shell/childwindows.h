#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The child windows in the MDI area and the window table that names them: at most one window per
// name, found by its title.
class ChildWindows
{
public:
    // The windows the table holds from the start, whatever configuration there is.
    static inline const QString ReadWindow = QStringLiteral("Задачи - Прочитать");
    static inline const QString WriteWindow = QStringLiteral("Задачи - Записать");
    static inline const QString AboutWindow = QStringLiteral("О программе");
    static inline const QString CompareFileWindow = QStringLiteral("Сравнить с файлом");
    static inline const QString CompareControllerWindow = QStringLiteral("Сравнить с контроллером");

    explicit ChildWindows(QMdiArea *area);

    // Window name -> window code of every window that can be opened by name.
    QMap<QString, int> &table() { return winTable; }
    const QMap<QString, int> &table() const { return winTable; }

    QMdiSubWindow *find(const QString &name) const;
    // An open window whose block overlaps the block of code, so that the two are never open together.
    QMdiSubWindow *findExcluded(quint32 code) const;
    // Makes the window of that name, or the one that keeps it from opening, the active one; true
    // when there was one.
    bool raise(const QString &name, quint32 code) const;
    // Puts a new window into the area under its name and shows it. A window of fixed size gets no
    // maximize button; no child window takes the main window's close shortcut.
    void show(const QString &name, QWidget *window);
    // The names of the windows still open.
    QStringList names() const;
    // Deletes every child window at once, without asking them.
    void destroyAll();

private:
    QMdiArea *const area;
    QMap<QString, int> winTable;
};
