// The installed tree as a desktop finds it: the configuration files' type in the MIME database that
// update-mime-database built, the terminal's desktop entry opening it, the metainfo naming it. The
// database is looked up as a file manager does, the system's own types beside it (XDG_DATA_DIRS).
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Type = QStringLiteral("application/x-t530-configuration");

QString installed(const QString &path)
{
    return QStringLiteral(INSTALLED_ROOT "/usr/share/") + path;
}

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestMimeType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void databaseNamesTheType()
    {
        // update-mime-database's own record of the glob.
        QVERIFY2(textOf(installed("mime/globs2")).contains("50:" + Type + ":*.mcd"),
                 qPrintable(textOf(installed("mime/globs2"))));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sample = dir.filePath("unit17.mcd");
        QFile file(sample);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, '\x5A'));
        file.close();
        const QMimeType type = QMimeDatabase().mimeTypeForFile(sample);
        QCOMPARE(type.name(), Type);
        QCOMPARE(type.comment(), QStringLiteral("Конфигурация контроллера Т-530"));
        QCOMPARE(type.suffixes(), QStringList{"mcd"});
    }

    void desktopEntryOpensIt()
    {
        const QString entry = textOf(installed("applications/ru.npfkora.t530terminal.desktop"));
        QVERIFY(entry.contains(QRegularExpression("^MimeType=(.*;)?" + QRegularExpression::escape(Type) + ";",
                                                  QRegularExpression::MultilineOption)));
        QVERIFY(entry.contains(QRegularExpression("^Exec=t530-terminal %f$", QRegularExpression::MultilineOption)));

        const QString metainfo = textOf(installed("metainfo/ru.npfkora.t530terminal.metainfo.xml"));
        QVERIFY(metainfo.contains("<mediatype>" + Type + "</mediatype>"));
    }
};

int main(int argc, char *argv[])
{
    // The comment in the program's own language.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication app(argc, argv);
    TestMimeType test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mimetype.moc"
