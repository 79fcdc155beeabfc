/*
 * Tests FirmwareFile::read, which loads a firmware file into a byte array only if it is a regular,
 * non-empty file no larger than the flash capacity. Every refusal leaves the output array
 * untouched. warningText turns each Result into a message that names the file and, for TooLarge,
 * the capacity.
 */
#include "firmwarefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(FirmwareFile::Result)

namespace {
// 0x80000 is 524288 bytes, the number that appears in the TooLarge message.
constexpr qint64 Capacity = 0x80000;
} // namespace

class TestFirmwareFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Writes up to 4096 bytes of 0x5A and then resizes to the full size; an empty path comes back
    // if opening or writing fails.
    QString file(const QString &name, qint64 size)
    {
        QFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(qMin<qint64>(size, 4096), '\x5A')) < 0)
            return {};
        // Larger files are sparse: their size is what counts, not their blocks.
        out.resize(size);
        return out.fileName();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void regularFileIsReadWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("one byte") << qint64(1);
        // A file exactly the capacity in size is accepted, so the limit is inclusive.
        QTest::newRow("exactly the flash") << Capacity;
    }
    void regularFileIsReadWhole()
    {
        QFETCH(qint64, size);
        const QString path = file(QStringLiteral("fits.rom"), size);
        QByteArray bytes;
        QCOMPARE(FirmwareFile::read(path, Capacity, bytes), FirmwareFile::Result::Ok);
        QCOMPARE(bytes.size(), size);
        if (size > 0)
            QCOMPARE(bytes.at(0), '\x5A');
    }

    void refusedBeforeReading_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FirmwareFile::Result>("result");
        QTest::newRow("one byte over the flash")
            << file(QStringLiteral("over.rom"), Capacity + 1) << FirmwareFile::Result::TooLarge;
        // The 5 GB file is sparse, so the refusal has to come from its size, since reading it
        // would be impractical.
        QTest::newRow("5 GB") << file(QStringLiteral("huge.rom"), 5LL << 30) << FirmwareFile::Result::TooLarge;
        QTest::newRow("empty") << file(QStringLiteral("empty.rom"), 0) << FirmwareFile::Result::Empty;
        QTest::newRow("missing") << dir.filePath(QStringLiteral("missing.rom")) << FirmwareFile::Result::CannotOpen;
        QTest::newRow("directory") << dir.path() << FirmwareFile::Result::NotAFile;
#ifdef Q_OS_UNIX
        // /dev/zero never ends, so it must be refused by its type before any read.
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << FirmwareFile::Result::NotAFile;
        const QString fifo = dir.filePath(QStringLiteral("pipe.rom"));
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Opening a FIFO with no writer blocks, so it has to be rejected before it is opened.
        QTest::newRow("named pipe without a writer") << fifo << FirmwareFile::Result::NotAFile;
#endif
    }
    void refusedBeforeReading()
    {
        QFETCH(QString, path);
        QFETCH(FirmwareFile::Result, result);
        // Preset content shows that a refused read leaves the caller's buffer as it was.
        QByteArray bytes("kept");
        QCOMPARE(FirmwareFile::read(path, Capacity, bytes), result);
        QCOMPARE(bytes, QByteArray("kept"));
    }

    void warningTexts_data()
    {
        QTest::addColumn<FirmwareFile::Result>("result");
        QTest::addColumn<QString>("text");
        // Ok produces a null string, meaning there is nothing to show.
        QTest::newRow("ok") << FirmwareFile::Result::Ok << QString();
        QTest::newRow("open") << FirmwareFile::Result::CannotOpen << QStringLiteral("Файл a.rom не удалось открыть.");
        QTest::newRow("not a file") << FirmwareFile::Result::NotAFile
                                    << QStringLiteral("Файл a.rom не удалось открыть: это не обычный файл.");
        QTest::newRow("too large") << FirmwareFile::Result::TooLarge
                                   << QStringLiteral("Файл a.rom больше флеш-памяти контроллера (524288 байт): образ "
                                                     "не помещается во флеш-память.");
        QTest::newRow("read") << FirmwareFile::Result::ShortRead << QStringLiteral("Файл a.rom не удалось прочитать.");
        QTest::newRow("empty") << FirmwareFile::Result::Empty
                               << QStringLiteral("Файл a.rom пуст: в нём нет ПО для загрузки.");
    }
    void warningTexts()
    {
        QFETCH(FirmwareFile::Result, result);
        QFETCH(QString, text);
        QCOMPARE(FirmwareFile::warningText(result, QStringLiteral("a.rom"), Capacity), text);
    }
};

QTEST_APPLESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
