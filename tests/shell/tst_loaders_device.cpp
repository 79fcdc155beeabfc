/*
 * Drives the loader dialogs against a worker that serves a virtual controller, so the record
 * signals come from real exchanges run on the worker thread. Each test starts the rig with its
 * options, connects the link where the load needs it, and hands the new dialog to open(), which
 * sets the title and attaches a reqClose spy. settle() then lets the worker run the whole load
 * before the label, bar and controller memory are checked. closeAfter reads the close timer's
 * interval and fires it at once, so the close request can be checked without waiting.
 */
#include "loadboot.h"
#include "loadbrd.h"
#include "loaddev.h"
#include "loaddsp.h"
#include "loadmcu.h"
#include "tthread.h"
#include "virtualcontroller.h"
#include "workerrig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <memory>

// The loader windows against a worker serving a virtual controller on
// simulated time: the record's signals now come from the worker thread.

namespace {
const QString Title = "Задачи - Загрузить";

// Makes reproducible bytes from index and seed. The XOR with i >> 8 keeps 256-byte blocks from
// repeating; for example i = 256 and seed 3 give 1795 ^ 1 = 1794, whose low byte is stored.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) ^ (i >> 8));
    return bytes;
}
} // namespace

class TestLoadersDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void bootLoadStreamsTheImage();
    void bootLoadRefusedWhileConnected();
    void dspLoadWritesTheFlash();
    void dspLoadWaitsForErasesAsSet_data();
    void dspLoadWaitsForErasesAsSet();
    void mcuLoadWritesItsFlash();
    void configurationLoadRoundTrips();
    void identifiersLoadWritesTheBlock();
    void loadFailsWhenTheControllerIsGone();

private:
    void start(const VirtualOptions &options = {});
    void connectLink();
    // Lets the worker serve its queue and delivers what it emitted.
    void settle();
    std::unique_ptr<TDev> readConfiguration();
    // Shows the window as the main window would, with its title.
    void open(QWidget *window);
    QString label() const { return dialog->findChild<QLabel *>("label")->text(); }
    QString button() const { return dialog->findChild<QPushButton *>("bClose")->text(); }
    const QProgressBar *bar() const { return dialog->findChild<QProgressBar *>("progressBar"); }
    // The close timer's interval once it runs, after which it is let go off at once.
    int closeAfter() const;

    WorkerRig rig;
    QPointer<QWidget> dialog;
    // Replaced by each open() so the spy always watches the current dialog.
    std::unique_ptr<QSignalSpy> closing;
    QTemporaryDir settingsDir;
};

void TestLoadersDevice::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

void TestLoadersDevice::cleanup()
{
    // Drops the spy, then the dialog, then stops the worker that served it.
    closing.reset();
    delete dialog;
    rig.stop();
}

void TestLoadersDevice::start(const VirtualOptions &options)
{
    rig.start(options);
}

void TestLoadersDevice::connectLink()
{
    // A successful connect shows up as exactly one conn(true) once the worker has settled.
    QSignalSpy conn(rig.thread.get(), &TThread::conn);
    rig.thread->checkDev();
    settle();
    QCOMPARE(conn.size(), 1);
    QCOMPARE(conn.at(0).at(0).toBool(), true);
}

void TestLoadersDevice::settle()
{
    rig.settle();
}

std::unique_ptr<TDev> TestLoadersDevice::readConfiguration()
{
    // The lambda takes ownership of the TDev that readStp delivers. If no read finishes during
    // settle, a null pointer is returned.
    std::unique_ptr<TDev> dev;
    QMetaObject::Connection link =
        connect(rig.thread.get(), &TThread::readStp, this, [&dev](TDev *read) { dev.reset(read); });
    rig.thread->readDev();
    settle();
    // Disconnecting before return stops the lambda from writing into the local dev after it is
    // gone.
    disconnect(link);
    return dev;
}

void TestLoadersDevice::open(QWidget *window)
{
    dialog = window;
    dialog->setWindowTitle(Title);
    // The spy is attached after the title is set, so each recorded close request carries Title.
    closing = std::make_unique<QSignalSpy>(qobject_cast<LoadDialog *>(dialog.data()), &LoadDialog::reqClose);
}

int TestLoadersDevice::closeAfter() const
{
    QTimer *timer = WorkerRig::timer(dialog, "closeTimer");
    // Returns 0 when there is no timer or it is not running. A test expecting 1000 or 5000 then
    // fails instead of waiting.
    if (!timer || !timer->isActive())
        return 0;
    const int interval = timer->interval();
    WorkerRig::fire(dialog, "closeTimer");
    return interval;
}

void TestLoadersDevice::bootLoadStreamsTheImage()
{
    VirtualOptions options;
    // The Boot load runs on a controller in boot mode with no link connected.
    // bootLoadRefusedWhileConnected shows the load is refused once the link is up.
    options.bootMode = true;
    start(options);
    const QByteArray image = pattern(10000, 3);

    open(new LoadBoot(rig.thread.get(), image));
    settle();
    QCOMPARE(label(), QString("Boot загрузка DSP завершена"));
    QCOMPARE(button(), QString("Закрыть"));
    QCOMPARE(bar()->maximum(), image.size());
    QCOMPARE(bar()->value(), image.size());
    // The chunks the controller received, joined in order, must be exactly the image.
    QCOMPARE(rig.device->bootChunks().join(), image);

    QCOMPARE(closeAfter(), 1000);
    QCOMPARE(closing->size(), 1);
    QCOMPARE(closing->at(0).at(0).toString(), Title);
    QCOMPARE(closing->at(0).at(1).toBool(), true);
}

void TestLoadersDevice::bootLoadRefusedWhileConnected()
{
    start();
    connectLink();

    open(new LoadBoot(rig.thread.get(), pattern(4000, 1)));
    settle();
    QCOMPARE(label(), QString("Ошибка. Boot загрузка прекращена."));
    QCOMPARE(bar()->value(), 0);
    QVERIFY(rig.device->bootChunks().isEmpty());
    // A refused boot load is an error: a 5000 ms wait and a result that is not kept.
    QCOMPARE(closeAfter(), 5000);
    QCOMPARE(closing->size(), 1);
    QCOMPARE(closing->at(0).at(1).toBool(), false);
}

void TestLoadersDevice::dspLoadWritesTheFlash()
{
    start();
    connectLink();
    const QByteArray image = pattern(3000, 5);

    open(new LoadDsp(rig.thread.get(), image));
    settle();
    QCOMPARE(label(), QString("Контроллер T-530LT, ПО загружено."));
    // The bar ends where the read-back ended.
    QCOMPARE(bar()->value(), image.size());
    QCOMPARE(rig.device->flash(0, image.size()), image);
    QCOMPARE(closeAfter(), 1000);
    QCOMPARE(closing->at(0).at(1).toBool(), true);
}

void TestLoadersDevice::dspLoadWaitsForErasesAsSet_data()
{
    QTest::addColumn<bool>("fast");
    QTest::newRow("fixed pause") << false;
    QTest::newRow("fast") << true;
}

void TestLoadersDevice::dspLoadWaitsForErasesAsSet()
{
    QFETCH(bool, fast);
    // Stored before the dialog is built, so both the box state and the erase waits follow it.
    QSettings().setValue(LoadDsp::FastKey, fast);
    start();
    connectLink();
    QSignalSpy log(rig.thread.get(), &TThread::mes);
    // Clears any pauses recorded before the load, so only the load's own pauses are counted.
    rig.clock->clearPauses();
    const QByteArray image = pattern(3000, 8);

    open(new LoadDsp(rig.thread.get(), image));
    settle();
    QCOMPARE(label(), QString("Контроллер T-530LT, ПО загружено."));
    QCOMPARE(rig.device->flash(0, image.size()), image);
    QCOMPARE(dialog->findChild<QCheckBox *>("chkFast")->isChecked(), fast);
    // Twelve pages: the fixed pause after each erase, or none at all.
    QCOMPARE(rig.clock->pauses().count(50), fast ? 0 : 12);
    QStringList lines;
    for (const auto &args : log)
        lines << args.at(0).toString();
    // The poll notice is logged only in fast mode.
    QCOMPARE(lines.contains(FlashProgrammer::PollNotice), fast);
}

void TestLoadersDevice::mcuLoadWritesItsFlash()
{
    start();
    connectLink();
    const QByteArray image = pattern(2000, 11);

    open(new LoadMcu(rig.thread.get(), image));
    settle();
    QCOMPARE(label(), QString("Контроллер T-530LT, ПО загружено."));
    QCOMPARE(bar()->value(), image.size());
    QCOMPARE(rig.device->mcuFlash().left(image.size()), image);
    QCOMPARE(closeAfter(), 1000);
    QCOMPARE(closing->at(0).at(1).toBool(), true);
}

void TestLoadersDevice::configurationLoadRoundTrips()
{
    VirtualOptions options;
    // An NT controller, so the expected text names the NT model.
    options.model = TDev::ModelNT;
    start(options);
    connectLink();
    std::unique_ptr<TDev> image = readConfiguration();
    QVERIFY(image);
    // Flips one configuration word with an XOR so that the loaded image differs from what the
    // controller held.
    const int changed = TDev::ConfigOffset + 100;
    image->setWord(changed, quint16(image->word(changed) ^ 0x5AA5));

    open(new LoadDev(rig.thread.get(), image.get()));
    settle();
    QCOMPARE(label(), QString("Контроллер T-530NT, конфигурация загружена."));
    // The bar ends at the full record size, not just the configuration part.
    QCOMPARE(bar()->value(), TDev::RecordSize);
    QCOMPARE(closeAfter(), 1000);
    QCOMPARE(closing->at(0).at(1).toBool(), true);

    std::unique_ptr<TDev> back = readConfiguration();
    QVERIFY(back);
    // Only the configuration region is compared with what was written.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(back->bytes + TDev::ConfigOffset), TDev::ConfigSize),
             QByteArray(reinterpret_cast<const char *>(image->bytes + TDev::ConfigOffset), TDev::ConfigSize));
}

void TestLoadersDevice::identifiersLoadWritesTheBlock()
{
    start();
    connectLink();
    TDev image{};
    const QByteArray block = pattern(TDev::IdentifiersSize, 9);
    std::memcpy(image.identifiers(), block.constData(), TDev::IdentifiersSize);

    open(new LoadBrd(rig.thread.get(), image.identifiers(), TDev::IdentifiersSize));
    settle();
    QCOMPARE(label(), QString("Контроллер T-530LT, идентификаторы загружены."));
    QCOMPARE(bar()->value(), TDev::IdentifiersSize);
    QCOMPARE(rig.device->flash(0x60000, TDev::IdentifiersSize), block);
    QCOMPARE(closeAfter(), 1000);
}

void TestLoadersDevice::loadFailsWhenTheControllerIsGone()
{
    start();
    connectLink();
    // Unplugged after a successful connect, so the DSP load starts and then fails.
    rig.device->unplug();

    open(new LoadDsp(rig.thread.get(), pattern(2000, 2)));
    settle();
    QCOMPARE(label(), QString("Ошибка. Загрузка ПО прервана."));
    QCOMPARE(closeAfter(), 5000);
    QCOMPARE(closing->size(), 1);
    QCOMPARE(closing->at(0).at(1).toBool(), false);
}

QTEST_MAIN(TestLoadersDevice)
#include "tst_loaders_device.moc"
