#include "windowstate.h"

#include <QEvent>
#include <QMainWindow>
#include <QSettings>

namespace {
const QString GeometryKey = QStringLiteral("mainWindow/geometry");
const QString StateKey = QStringLiteral("mainWindow/state");
// Raised when the docks or tool bars change so that an older state no longer fits.
constexpr int StateVersion = 1;
} // namespace

WindowState::WindowState(QMainWindow *window) : QObject(window), window(window)
{
    restore();
    window->installEventFilter(this);
}

void WindowState::restore()
{
    const QSettings settings;
    window->restoreGeometry(settings.value(GeometryKey).toByteArray());
    window->restoreState(settings.value(StateKey).toByteArray(), StateVersion);
}

void WindowState::save() const
{
    QSettings settings;
    settings.setValue(GeometryKey, window->saveGeometry());
    settings.setValue(StateKey, window->saveState(StateVersion));
}

bool WindowState::eventFilter(QObject *watched, QEvent *event)
{
    // A window deleted while shown is hidden from QWidget's destructor, when it is a QMainWindow no
    // longer and its docks are gone: nothing to keep then.
    if (event->type() == QEvent::Hide && qobject_cast<QMainWindow *>(watched) == window) {
        save();
    }
    return false;
}
