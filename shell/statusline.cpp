/*
 * Keeps two permanent status-bar labels, one for the access level and one for the controller
 * connection, and rewrites their texts when told of a change; as a child of the bar it lives as
 * long as the bar.
 */
#include "statusline.h"

#include "accesslevel.h"

#include <QLabel>
#include <QStatusBar>

StatusLine::StatusLine(QStatusBar *bar) : QObject(bar)
{
    level = new QLabel(levelText(AccessLevel::User));
    level->setObjectName("accessLevelState");
    // Until the worker finds one, no controller is there.
    connection = new QLabel(tr("Контроллер не подключен"));
    connection->setObjectName("connectionState");
    bar->addPermanentWidget(level);
    bar->addPermanentWidget(connection);
}

void StatusLine::setConnected(bool on)
{
    connection->setText(on ? tr("Контроллер подключен") : tr("Контроллер не подключен"));
}

void StatusLine::setLevel(int newLevel)
{
    level->setText(levelText(newLevel));
}

QString StatusLine::levelText(int level)
{
    // Any level other than the user level shows its own number in the service text.
    return level == AccessLevel::User ? tr("Пользовательский режим") : tr("Сервисный режим %1").arg(level);
}
