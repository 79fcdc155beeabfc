/*
 * Checks CheckedSave and InPlaceWrite, which write a file through open, write and commit. A whole
 * save must replace the contents, and an in-place rewrite that fails or is dropped before commit
 * must leave the old contents. On Unix, with a file size limit from FileSizeLimit and a folder the
 * writer cannot create entries in, CheckedSave must fail and keep the existing file, or create no
 * new one. The permission tests run their save in a forked child as an ordinary user.
 */
#include "../support/filesizelimit.h"
#include "checkedsave.h"
#include "inplacewrite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Short enough to fit within Room; NewContents, at 300 bytes, is not.
const QByteArray OldContents = QByteArray("old contents, 37 bytes long, kept!!\n");
const QByteArray NewContents = QByteArray(300, 'n');
// Room for the old contents, not for the new ones: every write past it fails as on a full disk.
constexpr rlim_t Room = 100;

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the whole array was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    // Empty on open failure; both contents are non-empty, so a missing file never matches either.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef Q_OS_UNIX
// Runs job as an ordinary user (root writes into any folder) and gives its exit status.
int asNobody(const std::function<int()> &job)
{
    // Forked so that dropping the user id leaves the test process as it is.
    const pid_t child = fork();
    if (child == 0) {
        const passwd *nobody = getpwnam("nobody");
        // Only root drops to nobody; if that fails the child exits with 100, which no test
        // accepts. Other users run the job as themselves.
        if (getuid() == 0 && (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(100);
        // _exit ends the child without destructors or atexit handlers, so its copies of the test's
        // temporary folders are not removed.
        _exit(job());
    }
    int status = -1;
    // −1 when the wait fails or the child did not exit normally, e.g. on a signal.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif
} // namespace

class TestCheckedSave : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void wholeSaveReplacesTheFile()
    {
        QVERIFY(writeRaw(path("whole"), OldContents));
        CheckedSave save(path("whole"));
        QVERIFY(save.open());
        // Data may arrive in several writes before the commit.
        QVERIFY(save.write(NewContents.first(100)));
        QVERIFY(save.write(NewContents.sliced(100)));
        QVERIFY(save.commit());
        QCOMPARE(readRaw(path("whole")), NewContents);
    }

    // Each way a rewrite in place can end short of its commit leaves the old contents.
    void failedInPlaceWriteKeepsTheOldContents_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("write fails, commit asked") << true;
        QTest::newRow("write fails, abandoned") << false;
    }

    void failedInPlaceWriteKeepsTheOldContents()
    {
#ifdef Q_OS_UNIX
        QFETCH(bool, commit);
        const QString name = path("inplace");
        QVERIFY(writeRaw(name, OldContents));
        {
            // The limit and the writer live only in this block, so the writer is gone before the
            // file is read back.
            FileSizeLimit limit(Room);
            InPlaceWrite write(name);
            QVERIFY(write.open());
            // 300 bytes exceed the 100-byte room, so the write must report failure.
            QVERIFY(!write.write(NewContents));
            if (commit)
                QVERIFY(!write.commit());
        }
        QCOMPARE(readRaw(name), OldContents);
#else
        QSKIP("needs a file size limit");
#endif
    }

    void inPlaceWriteAbandonedBeforeCommitKeepsTheOldContents()
    {
        const QString name = path("abandoned");
        QVERIFY(writeRaw(name, OldContents));
        {
            InPlaceWrite write(name);
            QVERIFY(write.open());
            // The write succeeds but is never committed; destroying the writer must leave the old
            // contents.
            QVERIFY(write.write(NewContents));
        }
        QCOMPARE(readRaw(name), OldContents);
    }

    void inPlaceWriteCommitted()
    {
        const QString name = path("committed");
        // The file starts longer than the contents written over it, so a commit must also shorten
        // it, leaving no trailing 'n' bytes.
        QVERIFY(writeRaw(name, NewContents));
        InPlaceWrite write(name);
        QVERIFY(write.open());
        QVERIFY(write.write(OldContents));
        QVERIFY(write.commit());
        QCOMPARE(readRaw(name), OldContents);
    }

    // A folder that takes no temporary file, a writable file in it and a disk that fills up
    // half-way: the save fails and the file is what it was (it used to be cut off).
    void fullDiskInReadOnlyFolderKeepsTheFile()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("shared.log"));
        QVERIFY(writeRaw(name, OldContents));
        // The file is writable by others, so the child can open it for writing though the folder
        // is not.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther));
        // Read and search only, for owner and others: no new file can be created beside the
        // target.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
        const int status = asNobody([&name] {
            FileSizeLimit limit(Room);
            CheckedSave save(name);
            if (!save.open())
                return 3;
            // 0 is the only accepted outcome: 1 would mean the save claimed success, 3 that it
            // could not even open.
            const bool written = save.write(NewContents) && save.commit();
            return written ? 1 : 0;
        });
        // Gives the owner write access back so the temporary folder can be removed.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(status, 0);
        QCOMPARE(readRaw(name), OldContents);
#else
        QSKIP("needs folder permissions");
#endif
    }

    void missingFileInReadOnlyFolderIsNotSaved()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString name = folder.filePath(QStringLiteral("new.log"));
        // Opening a save for a file that does not exist in a folder that takes no new file must
        // fail and create nothing.
        const int status = asNobody([&name] { return CheckedSave(name).open() ? 1 : 0; });
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(status, 0);
        QVERIFY(!QFile::exists(name));
#else
        QSKIP("needs folder permissions");
#endif
    }
};

QTEST_GUILESS_MAIN(TestCheckedSave)
#include "tst_checkedsave.moc"
