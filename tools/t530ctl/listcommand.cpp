/*
 * Implements list. prepare accepts only --json. run asks the session for every attached
 * controller, prints them as table lines or as a JSON array, and treats an empty list as no
 * controller.
 */
#include "listcommand.h"

#include "console.h"
#include "controllertable.h"
#include "devicesession.h"

#include <QCommandLineParser>
#include <QJsonDocument>

QString ListCommand::summary() const
{
    return QStringLiteral("list the attached controllers, one line each: USB port path (the name --device takes), "
                          "model, software version, processor serial, serial number; one that another program "
                          "holds is shown as in use; exit status 3 when there is none");
}

void ListCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print the same as a JSON array.")));
}

Outcome ListCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("list takes no arguments"));
    json = parser.isSet(QStringLiteral("json"));
    return Outcome::success();
}

Outcome ListCommand::run(DeviceSession *session)
{
    QList<ControllerInfo> found;
    // With the default ask, each controller is opened in turn to read its identity and
    // identifiers.
    const Outcome outcome = session->listControllers(&found);
    if (!outcome.ok())
        return outcome;
    if (json) {
        console.print(
            QString::fromUtf8(QJsonDocument(ControllerTable::json(found)).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        for (const QString &line : ControllerTable::lines(found))
            console.print(line);
    }
    // The list is printed even when it is empty; only then is the outcome noController rather than
    // success.
    return found.isEmpty() ? Outcome::noController(QStringLiteral("no controller found")) : Outcome::success();
}
