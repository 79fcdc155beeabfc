/*
 * Tests McdFile, which saves a TDev image as a file of exactly TDev::Size bytes and loads it back.
 * Writing stamps the file check into the caller's image, but only once the file is written.
 * Reading refuses a wrong size, a failed check or a file that cannot be opened, and then leaves
 * the destination untouched. The Unix-only cases use FIFOs, a file size limit and a forked
 * unprivileged child to cover a blocking open, a failed write that keeps the old file and a write
 * into a read-only folder.
 */
#include "../support/filesizelimit.h"
#include "devimage.h"
#include "mcdfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(McdFile::Result)

namespace {
// Fills the settings area with x·31 truncated to a byte, so a single flipped bit anywhere changes
// the content; the file check is not stamped yet.
TDev sampleImage()
{
    TDev dev = DevImage::create(TDev::ModelNT, QDate(2025, 1, 15));
    for (int x = 4; x < TDev::IdentifiersOffset; ++x)
        dev.bytes[x] = quint8(x * 31);
    return dev;
}

QByteArray bytesOf(const TDev &dev)
{
    return QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size);
}

// True only when every byte was written.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An empty array stands for a file that could not be opened.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMcdFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTrip()
    {
        TDev saved = sampleImage();
        QCOMPARE(McdFile::write(path("round.mcd"), saved), McdFile::Result::Ok);
        // write takes the image by reference and stamps it, so the check stays valid in memory.
        QVERIFY(DevImage::hasValidFileCheck(saved)); // the image in memory keeps the stamp
        QCOMPARE(readRaw(path("round.mcd")), bytesOf(saved));

        // Zero-initialised, so the comparison shows that read filled every byte.
        TDev loaded{};
        QCOMPARE(McdFile::read(path("round.mcd"), loaded), McdFile::Result::Ok);
        QCOMPARE(bytesOf(loaded), bytesOf(saved));
    }

    void changedByteIsCorrupted_data()
    {
        QTest::addColumn<int>("offset");
        // Each row flips bit 0 at a different spot: the device check word, settings, identifiers,
        // the last byte and the file check word itself.
        QTest::newRow("device check word") << 2;
        QTest::newRow("configuration") << 400;
        QTest::newRow("identifiers") << 900;
        QTest::newRow("identity, last byte") << 1023;
        QTest::newRow("file check word") << 0;
    }

    void changedByteIsCorrupted()
    {
        QFETCH(int, offset);
        TDev saved = sampleImage();
        QCOMPARE(McdFile::write(path("changed.mcd"), saved), McdFile::Result::Ok);
        QByteArray bytes = readRaw(path("changed.mcd"));
        bytes[offset] = char(bytes[offset] ^ 0x01);
        QVERIFY(writeRaw(path("changed.mcd"), bytes));

        TDev untouched;
        // A recognisable fill shows that a Corrupted read writes nothing into the destination.
        std::memset(untouched.bytes, 0x5A, TDev::Size);
        const QByteArray before = bytesOf(untouched);
        QCOMPARE(McdFile::read(path("changed.mcd"), untouched), McdFile::Result::Corrupted);
        QCOMPARE(bytesOf(untouched), before);
    }

    void swappedCheckBytesAreCorrupted()
    {
        TDev saved = sampleImage();
        QCOMPARE(McdFile::write(path("swapped.mcd"), saved), McdFile::Result::Ok);
        QByteArray bytes = readRaw(path("swapped.mcd"));
        // Equal bytes would survive the swap and make the test meaningless.
        QVERIFY(bytes[0] != bytes[1]);
        std::swap(bytes[0], bytes[1]);
        QVERIFY(writeRaw(path("swapped.mcd"), bytes));
        TDev loaded;
        QCOMPARE(McdFile::read(path("swapped.mcd"), loaded), McdFile::Result::Corrupted);
    }

    void wrongSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("1023") << 1023;
        QTest::newRow("1025") << 1025;
    }

    void wrongSize()
    {
        QFETCH(int, size);
        TDev saved = sampleImage();
        DevImage::stampFileCheck(saved);
        // A valid image with one byte more or less is still refused.
        const QByteArray bytes = bytesOf(saved).leftJustified(size, '\0', true);
        QVERIFY(writeRaw(path("size.mcd"), bytes));
        TDev loaded;
        QCOMPARE(McdFile::read(path("size.mcd"), loaded), McdFile::Result::WrongSize);
    }

    void missingFileCannotBeOpened()
    {
        TDev loaded;
        QCOMPARE(McdFile::read(path("missing.mcd"), loaded), McdFile::Result::CannotOpen);
    }

    void unwritablePathCannotBeOpened()
    {
        // A regular file called plain makes plain/x.mcd impossible to create.
        QVERIFY(writeRaw(path("plain"), "not a directory"));
        TDev dev = sampleImage();
        const QByteArray before = bytesOf(dev);
        QCOMPARE(McdFile::write(path("plain") + QStringLiteral("/x.mcd"), dev), McdFile::Result::CannotOpen);
        // A failed open leaves the caller's image unstamped and unchanged.
        QCOMPARE(bytesOf(dev), before);
        QCOMPARE(readRaw(path("plain")), QByteArray("not a directory"));
    }

    void failedWriteKeepsThePreviousFile()
    {
#ifdef Q_OS_UNIX
        TDev previous = sampleImage();
        QCOMPARE(McdFile::write(path("kept.mcd"), previous), McdFile::Result::Ok);
        TDev next = DevImage::create(TDev::ModelLT, QDate(2025, 2, 1));
        McdFile::Result result;
        {
            // The limit is active only inside this scope, so the write fails part way while later
            // file operations run unlimited.
            FileSizeLimit limit(100);
            result = McdFile::write(path("kept.mcd"), next);
        }
        QCOMPARE(result, McdFile::Result::ShortWrite);
        // After a ShortWrite the previous contents are still there byte for byte.
        QCOMPARE(readRaw(path("kept.mcd")), bytesOf(previous));
#else
        QSKIP("needs a file size limit");
#endif
    }

    void namedPipeIsNotOpened()
    {
#ifdef Q_OS_UNIX
        // Opening a pipe for reading waits for a writer that never comes.
        const QString fifo = path("pipe.mcd");
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        TDev loaded;
        QCOMPARE(McdFile::read(fifo, loaded), McdFile::Result::CannotOpen);
#else
        QSKIP("needs named pipes");
#endif
    }

    void fileInReadOnlyFolderIsWrittenInPlace()
    {
#ifdef Q_OS_UNIX
        // No temporary file can go beside it, but the file itself is writable.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("shared.mcd"));
        TDev previous = sampleImage();
        QCOMPARE(McdFile::write(name, previous), McdFile::Result::Ok);
        // The file is made world-writable so that the unprivileged child can still open it.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther));
        // The folder loses its write bit, so no temporary file can be created beside the target.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
        TDev next = DevImage::create(TDev::ModelLT, QDate(2025, 3, 1));
        // Root writes anywhere: the write is made by an ordinary user then.
        const pid_t child = fork();
        if (child == 0) {
            const passwd *nobody = getpwnam("nobody");
            // Exit code 2 separates failing to drop root from a failed write.
            if (getuid() == 0 && (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
                _exit(2);
            _exit(McdFile::write(name, next) == McdFile::Result::Ok ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Write permission is restored before the checks, so the temporary folder can still be
        // removed if an assertion fails.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The child's stamp stays in the child after fork, so the parent stamps its own copy to
        // get the expected bytes.
        DevImage::stampFileCheck(next);
        QCOMPARE(readRaw(name), bytesOf(next));
#else
        QSKIP("needs folder permissions");
#endif
    }

    void warningTexts_data()
    {
        QTest::addColumn<McdFile::Result>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << McdFile::Result::Ok << QString();
        QTest::newRow("open") << McdFile::Result::CannotOpen << QStringLiteral("Файл /tmp/a.mcd не удалось открыть.");
        QTest::newRow("size") << McdFile::Result::WrongSize
                              << QStringLiteral("Файл /tmp/a.mcd не соответсвует типу контроллера.");
        QTest::newRow("read") << McdFile::Result::ShortRead << QStringLiteral("Файл /tmp/a.mcd не удалось прочитать.");
        QTest::newRow("corrupted") << McdFile::Result::Corrupted << QStringLiteral("Файл /tmp/a.mcd поврежден.");
        QTest::newRow("write") << McdFile::Result::ShortWrite << QStringLiteral("Файл /tmp/a.mcd не удалось записать.");
    }

    void warningTexts()
    {
        QFETCH(McdFile::Result, result);
        QFETCH(QString, text);
        QCOMPARE(McdFile::warningText(result, QStringLiteral("/tmp/a.mcd")), text);
    }
};

QTEST_APPLESS_MAIN(TestMcdFile)
#include "tst_mcdfile.moc"
