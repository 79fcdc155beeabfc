#pragma once

#include <QObject>
#include <array>

class QAction;
class QMenu;

// The recent-file list: up to five full paths in the settings store, most recent first, and the
// File menu's actions that show them behind their separator.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxFiles = 5;

    explicit RecentFiles(QObject *parent);

    // Adds the separator and the actions to the menu and shows what the settings hold.
    void addTo(QMenu *menu);
    // Puts path at the front of the list.
    void add(const QString &path);
    const std::array<QAction *, MaxFiles> &actions() const { return acts; }

private:
    void update();

    std::array<QAction *, MaxFiles> acts{};
    QAction *separator = nullptr;
};
