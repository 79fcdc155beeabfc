/*
 * Keeps up to five recent paths in the settings and mirrors them in a fixed set of File-menu
 * actions, reading the list back from the settings on each update.
 */
#include "recentfiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {
const QString Key = QStringLiteral("recentFileList");
} // namespace

RecentFiles::RecentFiles(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < MaxFiles; ++i) {
        acts[i] = new QAction(parent);
        acts[i]->setObjectName(QStringLiteral("recentFileAct%1").arg(i + 1));
        acts[i]->setVisible(false);
    }
}

void RecentFiles::addTo(QMenu *menu)
{
    separator = menu->addSeparator();
    for (QAction *act : acts) {
        menu->addAction(act);
    }
    update();
}

void RecentFiles::add(const QString &path)
{
    QSettings settings;
    QStringList files = settings.value(Key).toStringList();
    // Adding a path that is already listed moves it to the front: with a, b, c, adding b gives b,
    // a, c.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxFiles) {
        files.removeLast();
    }
    settings.setValue(Key, files);
    update();
}

void RecentFiles::update()
{
    const QStringList files = QSettings().value(Key).toStringList();
    const int shown = qMin(int(files.size()), MaxFiles);
    for (int i = 0; i < shown; ++i) {
        acts[i]->setText(tr("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        // The full path goes in the data; the text shows only the file name.
        acts[i]->setData(files[i]);
        acts[i]->setVisible(true);
    }
    for (int i = shown; i < MaxFiles; ++i) {
        acts[i]->setVisible(false);
    }
    // addTo must come before add, since separator is null until then.
    separator->setVisible(shown > 0);
}
