/*
 * Tests the five loader dialogs without a controller. Each test builds one dialog through make(),
 * then emits Stt, Chk, Cnt, Stp and Err on that dialog's memory record and checks the label text,
 * the button text, the progress bar and the close timer. A QSignalSpy on reqClose records each
 * close request: the first argument is the window title and the second says whether the result is
 * kept. recordOf maps each dialog kind to the record it follows, and the Boot and Dsp dialogs
 * share one record. Settings go to a temporary directory set up once, so the fast-load tests never
 * touch a real settings file.
 */
#include "loadboot.h"
#include "loadbrd.h"
#include "loaddev.h"
#include "loaddsp.h"
#include "loadmcu.h"
#include "tmem.h"
#include "tthread.h"
#include "virtualcontroller.h"
#include "workerrig.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

// The dialogs are driven here by emitting their memory record's signals from
// the test itself; the worker is stopped first, so the request each dialog
// queues is never served and nothing else reaches the records.

namespace {
// One value per loader dialog. It is used as a test-data column, so it also needs the
// Q_DECLARE_METATYPE below.
enum class Kind { Mcu, Dsp, Boot, Dev, Brd };

// The three image sizes differ, so each bar maximum can be traced back to the file it came from.
constexpr int McuSize = 3000;
constexpr int DspSize = 5000;
// bootBarRunsOnceToTheFileSize counts to this size in 1024-byte steps: 1024, 2048 … 6144, then
// 7168, which is clamped to 7000, for seven values in all.
constexpr int BootSize = 7000;
// Every dialog gets this title, and every reqClose is expected to carry it back as its first
// argument.
const QString Title = "Задачи - Загрузить";

// Returns the record whose signals the dialog of this kind reacts to. Boot and Dsp both return
// MemDsp, so a Chk meant for the Dsp load also reaches a Boot dialog.
TThread::MemIndex recordOf(Kind kind)
{
    switch (kind) {
    case Kind::Mcu:
        return TThread::MemMcu;
    case Kind::Dsp:
    case Kind::Boot:
        return TThread::MemDsp;
    case Kind::Dev:
        return TThread::MemDev;
    case Kind::Brd:
        return TThread::MemBrd;
    }
    // Gives the function a return on every path; it is reached only if kind holds a value outside
    // the enum.
    return TThread::MemBrd;
}
} // namespace

// Lets QTest::addColumn<Kind> and QFETCH carry Kind through a QVariant.
Q_DECLARE_METATYPE(Kind)

class TestLoaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void slotsInOrder_data();
    void slotsInOrder();
    void steps_data();
    void steps();
    void successClosesAfterASecondWithKeep_data();
    void successClosesAfterASecondWithKeep();
    void closeButtonAfterSuccessKeeps();
    void errorFreezesTheWindow_data();
    void errorFreezesTheWindow();
    void cancelBeforeTheEndDiscards_data();
    void cancelBeforeTheEndDiscards();
    void closeBoxWaitsForTheEnd_data();
    void closeBoxWaitsForTheEnd();
    void onlyItsOwnRecordCounts_data();
    void onlyItsOwnRecordCounts();
    void bootBarRunsOnceToTheFileSize();
    void readBackRestartsTheBar();
    void fastBoxOnlyOnTheDspLoad_data();
    void fastBoxOnlyOnTheDspLoad();
    void fastBoxShowsAndStoresTheSetting_data();
    void fastBoxShowsAndStoresTheSetting();

private:
    QWidget *make(Kind kind);
    // The record that make(kind)'s dialog listens to, taken from the running worker, so it is only
    // valid between init and cleanup.
    TMem *record(Kind kind) const { return rig.thread->mem(recordOf(kind)); }
    // These three are found by object name, so renaming the widgets in the form breaks every test
    // here.
    QLabel *label() const { return dialog->findChild<QLabel *>("label"); }
    QProgressBar *bar() const { return dialog->findChild<QProgressBar *>("progressBar"); }
    QPushButton *button() const { return dialog->findChild<QPushButton *>("bClose"); }
    // The dialog's timer named closeTimer. It runs out once after the load ends and then asks for
    // the window to close.
    QTimer *closeTimer() const;
    // Lets the close timer go off now instead of after its interval.
    void fireCloseTimer() const;

    // Started in init and stopped in cleanup, so every test function and every data row gets a
    // fresh worker.
    WorkerRig rig;
    // A zero-initialised device image shared by the LoadDev and LoadBrd dialogs. LoadBrd receives
    // a pointer into its identifiers block, so the image must outlive the dialog.
    TDev image{};
    // A QPointer becomes null if the dialog deletes itself on close. That keeps the delete in
    // cleanup harmless and lets a test check that the window still exists.
    QPointer<QWidget> dialog;
    QTemporaryDir settingsDir;
};

void TestLoaders::initTestCase()
{
    // The directory must exist before settings are redirected into it.
    QVERIFY(settingsDir.isValid());
    // The organisation and application names, together with the INI format and path below, decide
    // where a default-constructed QSettings looks. All of it points into settingsDir.
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

void TestLoaders::init()
{
    // The worker must be running before stopDev can be queued to it, and both come before make, so
    // the dialog's first request is never answered.
    rig.start();
    rig.thread->stopDev();
}

void TestLoaders::cleanup()
{
    // A no-op when the dialog already deleted itself and the QPointer went null.
    delete dialog;
    rig.stop();
}

// Builds the dialog of the given kind, stores it in dialog for cleanup and the widget getters, and
// returns it. The image contents are plain repeated letters because no transfer is ever served.
QWidget *TestLoaders::make(Kind kind)
{
    switch (kind) {
    case Kind::Mcu:
        dialog = new LoadMcu(rig.thread.get(), QByteArray(McuSize, 'm'));
        break;
    case Kind::Dsp:
        dialog = new LoadDsp(rig.thread.get(), QByteArray(DspSize, 'd'));
        break;
    case Kind::Boot:
        dialog = new LoadBoot(rig.thread.get(), QByteArray(BootSize, 'b'));
        break;
    case Kind::Dev:
        dialog = new LoadDev(rig.thread.get(), &image);
        break;
    case Kind::Brd:
        // LoadBrd gets a raw pointer and a length instead of the whole image.
        dialog = new LoadBrd(rig.thread.get(), image.identifiers(), TDev::IdentifiersSize);
        break;
    }
    // The title is what reqClose reports back, which is why Title is compared there.
    dialog->setWindowTitle(Title);
    return dialog;
}

QTimer *TestLoaders::closeTimer() const
{
    return WorkerRig::timer(dialog, "closeTimer");
}

void TestLoaders::fireCloseTimer() const
{
    QVERIFY(WorkerRig::fire(dialog, "closeTimer"));
}

namespace {
// Adds one row per kind. The row names match the class names that construction checks.
void addKinds()
{
    QTest::newRow("LoadMcu") << Kind::Mcu;
    QTest::newRow("LoadDsp") << Kind::Dsp;
    QTest::newRow("LoadBoot") << Kind::Boot;
    QTest::newRow("LoadDev") << Kind::Dev;
    QTest::newRow("LoadBrd") << Kind::Brd;
}
} // namespace

void TestLoaders::construction_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<int>("maximum");

    // The opening text of every dialog except LoadBoot, which starts in its own boot-mode wording.
    const QString ask = "Запрос идентификатора устройства";
    QTest::newRow("LoadMcu") << Kind::Mcu << "LoadMcu" << ask << McuSize;
    QTest::newRow("LoadDsp") << Kind::Dsp << "LoadDsp" << ask << DspSize;
    QTest::newRow("LoadBoot") << Kind::Boot << "LoadBoot"
                              << "Режим Boot загрузки DSP" << BootSize;
    // LoadDev and LoadBrd are not given a byte array, so their bar maxima are fixed numbers rather
    // than a file size.
    QTest::newRow("LoadDev") << Kind::Dev << "LoadDev" << ask << 796;
    QTest::newRow("LoadBrd") << Kind::Brd << "LoadBrd" << ask << 212;
}

void TestLoaders::construction()
{
    QFETCH(Kind, kind);
    QFETCH(QString, className);
    QFETCH(QString, firstLabel);
    QFETCH(int, maximum);

    make(kind);
    QCOMPARE(dialog->metaObject()->className(), className);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Equal minimum and maximum sizes mean the window has a fixed size of 280 by 110.
    QCOMPARE(dialog->minimumSize(), QSize(280, 110));
    QCOMPARE(dialog->maximumSize(), QSize(280, 110));
    QVERIFY(dialog->findChild<QFrame *>("line"));
    QCOMPARE(label()->text(), firstLabel);
    QCOMPARE(button()->text(), QString("Отменить"));
    QCOMPARE(bar()->minimum(), 0);
    QCOMPARE(bar()->value(), 0);
    QCOMPARE(bar()->maximum(), maximum);
    // The timer exists from construction but stays idle until the load ends.
    QVERIFY(closeTimer());
    QVERIFY(!closeTimer()->isActive());
}

void TestLoaders::slotsInOrder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("expected");

    // The meta-object keeps quint16 and quint32 as the types they stand for.
    const QStringList all{"Quit()", "Start(ushort)", "Check()", "Stop()", "Error()", "Progress(uint)"};
    // LoadBoot declares no Check slot, so its expected list is the full list with that entry
    // removed.
    QStringList boot = all;
    boot.removeAll("Check()");
    QTest::newRow("LoadMcu") << Kind::Mcu << all;
    QTest::newRow("LoadDsp") << Kind::Dsp << all;
    QTest::newRow("LoadBoot") << Kind::Boot << boot;
    QTest::newRow("LoadDev") << Kind::Dev << all;
    QTest::newRow("LoadBrd") << Kind::Brd << all;
}

void TestLoaders::slotsInOrder()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, expected);

    const QMetaObject *meta = make(kind)->metaObject();
    QStringList own;
    // Starting at methodOffset skips the slots inherited from base classes, so only the slots the
    // dialog's own class declares are compared, in the order they are declared.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            own.append(QString::fromLatin1(meta->method(i).methodSignature()));
    }
    QCOMPARE(own, expected);
    // indexOfSignal searches the inherited methods too, so this finds reqClose declared on
    // LoadDialog.
    QVERIFY(meta->indexOfSignal("reqClose(QString,bool)") >= 0);
}

void TestLoaders::steps_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("checking");
    QTest::addColumn<QString>("finished");

    // The type column is the Stt argument. In these rows 1024 and 1025 name a model, and 7 gives
    // the placeholder. Type 0 gives the boot-mode phrase for Mcu and Dsp but the placeholder for
    // Dev and Brd.
    QTest::newRow("LoadMcu LT") << Kind::Mcu << 1024 << "Контроллер T-530LT, загрузка ПО."
                                << "Контроллер T-530LT, проверка ПО."
                                << "Контроллер T-530LT, ПО загружено.";
    QTest::newRow("LoadMcu boot firmware") << Kind::Mcu << 0 << "Контроллер в режиме boot, загрузка ПО."
                                           << "Контроллер в режиме boot, проверка ПО."
                                           << "Контроллер в режиме boot, ПО загружено.";
    QTest::newRow("LoadMcu other model") << Kind::Mcu << 7 << "Контроллер xxxxxxx, загрузка ПО."
                                         << "Контроллер xxxxxxx, проверка ПО."
                                         << "Контроллер xxxxxxx, ПО загружено.";
    QTest::newRow("LoadDsp NT") << Kind::Dsp << 1025 << "Контроллер T-530NT, загрузка ПО."
                                << "Контроллер T-530NT, проверка ПО."
                                << "Контроллер T-530NT, ПО загружено.";
    QTest::newRow("LoadDsp boot firmware") << Kind::Dsp << 0 << "Контроллер в режиме boot, загрузка ПО."
                                           << "Контроллер в режиме boot, проверка ПО."
                                           << "Контроллер в режиме boot, ПО загружено.";
    QTest::newRow("LoadDev LT") << Kind::Dev << 1024 << "Контроллер T-530LT, загрузка конфигурации."
                                << "Контроллер T-530LT, проверка конфигурации."
                                << "Контроллер T-530LT, конфигурация загружена.";
    QTest::newRow("LoadDev boot firmware") << Kind::Dev << 0 << "Контроллер xxxxxxx, загрузка конфигурации."
                                           << "Контроллер xxxxxxx, проверка конфигурации."
                                           << "Контроллер xxxxxxx, конфигурация загружена.";
    QTest::newRow("LoadBrd NT") << Kind::Brd << 1025 << "Контроллер T-530NT, загрузка идентификаторов."
                                << "Контроллер T-530NT, проверка идентификаторов."
                                << "Контроллер T-530NT, идентификаторы загружены.";
    QTest::newRow("LoadBrd boot firmware") << Kind::Brd << 0 << "Контроллер xxxxxxx, загрузка идентификаторов."
                                           << "Контроллер xxxxxxx, проверка идентификаторов."
                                           << "Контроллер xxxxxxx, идентификаторы загружены.";
    // No checking step: a check signal on the shared record leaves the start text.
    QTest::newRow("LoadBoot") << Kind::Boot << 0 << "Boot загрузка DSP"
                              << "Boot загрузка DSP"
                              << "Boot загрузка DSP завершена";
    // LoadBoot's text does not depend on the type value: 1024 gives the same texts as 0.
    QTest::newRow("LoadBoot names no model") << Kind::Boot << 1024 << "Boot загрузка DSP"
                                             << "Boot загрузка DSP"
                                             << "Boot загрузка DSP завершена";
}

void TestLoaders::steps()
{
    QFETCH(Kind, kind);
    QFETCH(int, type);
    QFETCH(QString, started);
    QFETCH(QString, checking);
    QFETCH(QString, finished);

    make(kind);
    TMem *mem = record(kind);
    // The quint16 cast matches the Start(ushort) slot that Stt feeds.
    Q_EMIT mem->Stt(quint16(type));
    QCOMPARE(label()->text(), started);
    QCOMPARE(button()->text(), QString("Отменить"));
    Q_EMIT mem->Chk();
    QCOMPARE(label()->text(), checking);
    QCOMPARE(button()->text(), QString("Отменить"));
    // Only Stp turns the button from cancel to close; Stt and Chk leave it alone.
    Q_EMIT mem->Stp();
    QCOMPARE(label()->text(), finished);
    QCOMPARE(button()->text(), QString("Закрыть"));
}

void TestLoaders::successClosesAfterASecondWithKeep_data()
{
    QTest::addColumn<Kind>("kind");
    addKinds();
}

void TestLoaders::successClosesAfterASecondWithKeep()
{
    QFETCH(Kind, kind);

    make(kind);
    // All five dialogs derive from LoadDialog, so one spy type fits every row.
    QSignalSpy closing(qobject_cast<LoadDialog *>(dialog.data()), &LoadDialog::reqClose);
    Q_EMIT record(kind)->Stt(1024);
    Q_EMIT record(kind)->Stp();
    // A successful end sets the timer to 1000 ms, while an error sets 5000 ms in
    // errorFreezesTheWindow. No close request has gone out yet.
    QCOMPARE(closeTimer()->interval(), 1000);
    QVERIFY(closing.isEmpty());

    // Runs the timer's timeout now instead of waiting the full second.
    fireCloseTimer();
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.at(0).at(0).toString(), Title);
    // true asks for the loaded result to be kept.
    QCOMPARE(closing.at(0).at(1).toBool(), true);
    // The timer does not restart, so the close request goes out only once.
    QVERIFY(!closeTimer()->isActive());
}

void TestLoaders::closeButtonAfterSuccessKeeps()
{
    // LoadDev stands for all kinds here, since they share the close behaviour.
    make(Kind::Dev);
    QSignalSpy closing(qobject_cast<LoadDialog *>(dialog.data()), &LoadDialog::reqClose);
    Q_EMIT record(Kind::Dev)->Stt(1024);
    Q_EMIT record(Kind::Dev)->Stp();

    // Clicking close after success sends reqClose at once with keep set, ahead of the timer.
    QTest::mouseClick(button(), Qt::LeftButton);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.at(0).at(1).toBool(), true);
    // The button has asked already: the timer must not ask a second time.
    QVERIFY(!closeTimer()->isActive());
}

void TestLoaders::errorFreezesTheWindow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("failed");

    QTest::newRow("LoadMcu") << Kind::Mcu << "Ошибка. Загрузка ПО прервана.";
    QTest::newRow("LoadDsp") << Kind::Dsp << "Ошибка. Загрузка ПО прервана.";
    QTest::newRow("LoadBoot") << Kind::Boot << "Ошибка. Boot загрузка прекращена.";
    QTest::newRow("LoadDev") << Kind::Dev << "Ошибка. Загрузка конфигурации прервана.";
    QTest::newRow("LoadBrd") << Kind::Brd << "Ошибка. Загрузка идентификаторов прервана.";
}

void TestLoaders::errorFreezesTheWindow()
{
    QFETCH(Kind, kind);
    QFETCH(QString, failed);

    make(kind);
    QSignalSpy closing(qobject_cast<LoadDialog *>(dialog.data()), &LoadDialog::reqClose);
    TMem *mem = record(kind);
    Q_EMIT mem->Stt(1024);
    // Progress of 50 before the error lets the test check below that the bar stays where the error
    // left it.
    Q_EMIT mem->Cnt(50);
    Q_EMIT mem->Err();
    QCOMPARE(label()->text(), failed);
    QCOMPARE(button()->text(), QString("Закрыть"));
    QCOMPARE(closeTimer()->interval(), 5000);

    // Late signals of the same load change nothing, and do not shorten the wait.
    Q_EMIT mem->Cnt(80);
    // Stt, Chk and Stp arriving after Err must not undo the error text or the 5000 ms wait.
    Q_EMIT mem->Stt(1025);
    Q_EMIT mem->Chk();
    Q_EMIT mem->Stp();
    QCOMPARE(label()->text(), failed);
    QCOMPARE(bar()->value(), 50);
    QCOMPARE(closeTimer()->interval(), 5000);
    QVERIFY(closing.isEmpty());

    fireCloseTimer();
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.at(0).at(0).toString(), Title);
    // An error result is never kept.
    QCOMPARE(closing.at(0).at(1).toBool(), false);
}

void TestLoaders::cancelBeforeTheEndDiscards_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("started");
    QTest::newRow("LoadMcu") << Kind::Mcu << true;
    QTest::newRow("LoadDsp") << Kind::Dsp << true;
    QTest::newRow("LoadBoot") << Kind::Boot << true;
    QTest::newRow("LoadDev") << Kind::Dev << true;
    QTest::newRow("LoadBrd") << Kind::Brd << true;
    // Cancelling before any Stt still closes at once without keep.
    QTest::newRow("LoadDev before it started") << Kind::Dev << false;
}

void TestLoaders::cancelBeforeTheEndDiscards()
{
    QFETCH(Kind, kind);
    QFETCH(bool, started);

    make(kind);
    QSignalSpy closing(qobject_cast<LoadDialog *>(dialog.data()), &LoadDialog::reqClose);
    if (started) {
        Q_EMIT record(kind)->Stt(1024);
        Q_EMIT record(kind)->Cnt(10);
    }
    // The button still reads cancel here because no Stp has arrived.
    QTest::mouseClick(button(), Qt::LeftButton);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.at(0).at(0).toString(), Title);
    QCOMPARE(closing.at(0).at(1).toBool(), false);
    // Cancelling does not start the close timer, so no second close request follows.
    QVERIFY(!closeTimer()->isActive());
}

void TestLoaders::closeBoxWaitsForTheEnd_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("end");
    // Three endings for each of two kinds give six rows, named like "LoadDsp, success".
    for (const char *end : {"success", "error", "button"}) {
        QTest::newRow(qPrintable(QString("LoadDsp, ") + end)) << Kind::Dsp << QString(end);
        QTest::newRow(qPrintable(QString("LoadDev, ") + end)) << Kind::Dev << QString(end);
    }
}

void TestLoaders::closeBoxWaitsForTheEnd()
{
    QFETCH(Kind, kind);
    QFETCH(QString, end);

    make(kind);
    Q_EMIT record(kind)->Stt(1024);
    // The close box and the window commands cannot end a load: the window stays and follows it.
    QVERIFY(!dialog->close());
    QVERIFY(dialog);
    // The window still follows the load after the refused close.
    Q_EMIT record(kind)->Cnt(10);
    QCOMPARE(bar()->value(), 10);

    // Each ending (Stp, Err or the button) makes the following close() succeed.
    if (end == "success") {
        Q_EMIT record(kind)->Stp();
    } else if (end == "error") {
        Q_EMIT record(kind)->Err();
    } else {
        // "Отменить" still closes at once, without keep: the shell closes the window it asked about.
        button()->click();
    }
    // With WA_DeleteOnClose set, this accepted close also schedules the dialog's deletion.
    QVERIFY(dialog->close());
}

void TestLoaders::onlyItsOwnRecordCounts_data()
{
    QTest::addColumn<Kind>("kind");
    addKinds();
}

void TestLoaders::onlyItsOwnRecordCounts()
{
    QFETCH(Kind, kind);

    make(kind);
    const QString first = label()->text();
    // Walks every record index from MemBrd to MemDev, so the test assumes those two bound the
    // record indexes.
    for (int index = TThread::MemBrd; index <= TThread::MemDev; ++index) {
        // Skipping the dialog's own record leaves only foreign records. For Boot and Dsp, both
        // skip MemDsp.
        if (index == recordOf(kind))
            continue;
        TMem *other = rig.thread->mem(index);
        Q_EMIT other->Stt(1024);
        Q_EMIT other->Cnt(5);
        Q_EMIT other->Err();
    }
    // Start, progress and error on other records leave the text, the bar and the button as they
    // were at construction.
    QCOMPARE(label()->text(), first);
    QCOMPARE(bar()->value(), 0);
    QCOMPARE(button()->text(), QString("Отменить"));
}

void TestLoaders::bootBarRunsOnceToTheFileSize()
{
    make(Kind::Boot);
    TMem *mem = record(Kind::Boot);
    // The Boot load starts with type 0; this dialog ignores the type anyway.
    Q_EMIT mem->Stt(0);
    QList<int> seen;
    // sent grows by 1024 each pass and is clamped to BootSize, so the loop stops after the clamped
    // 7000.
    for (quint32 sent = 0; sent < quint32(BootSize);) {
        sent = std::min<quint32>(sent + 1024, BootSize);
        Q_EMIT mem->Cnt(sent);
        seen.append(bar()->value());
    }
    QCOMPARE(seen.first(), 1024);
    QCOMPARE(seen.last(), BootSize);
    // The bar only rises and runs one pass to the file size, never wrapping or restarting.
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    Q_EMIT mem->Stp();
    // Stp puts the bar at its maximum, which is BootSize.
    QCOMPARE(bar()->value(), bar()->maximum());
    QCOMPARE(label()->text(), QString("Boot загрузка DSP завершена"));
}

void TestLoaders::readBackRestartsTheBar()
{
    make(Kind::Dsp);
    TMem *mem = record(Kind::Dsp);
    // Sending the whole image fills the bar to DspSize.
    Q_EMIT mem->Stt(1024);
    Q_EMIT mem->Cnt(DspSize);
    QCOMPARE(bar()->value(), DspSize);
    // After Chk, a count of 0 resets the bar, so the read-back counts from the start again on the
    // same maximum.
    Q_EMIT mem->Chk();
    Q_EMIT mem->Cnt(0);
    QCOMPARE(bar()->value(), 0);
    Q_EMIT mem->Cnt(1200);
    QCOMPARE(bar()->value(), 1200);
}

void TestLoaders::fastBoxOnlyOnTheDspLoad_data()
{
    QTest::addColumn<Kind>("kind");
    addKinds();
}

void TestLoaders::fastBoxOnlyOnTheDspLoad()
{
    QFETCH(Kind, kind);
    make(kind);
    // Only LoadDsp has the chkFast box. Other kinds return right after the null check.
    auto *box = dialog->findChild<QCheckBox *>("chkFast");
    QCOMPARE(box != nullptr, kind == Kind::Dsp);
    if (!box)
        return;
    QCOMPARE(box->text(), QString("Быстрая загрузка"));
    // Beside the button, in the window's fixed size.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(box->isVisible());
    // The box lies fully inside the fixed-size window and does not cover the close button.
    QVERIFY(dialog->rect().contains(box->geometry()));
    QVERIFY(!box->geometry().intersects(button()->geometry()));
}

void TestLoaders::fastBoxShowsAndStoresTheSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("checked");
    // An invalid QVariant stands for no stored value, which shows as unchecked, the same as false.
    QTest::newRow("never set") << QVariant() << false;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

void TestLoaders::fastBoxShowsAndStoresTheSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    QSettings settings;
    // Removing the key first keeps the "never set" row from seeing a value written by an earlier
    // row or click.
    settings.remove(LoadDsp::FastKey);
    if (stored.isValid())
        settings.setValue(LoadDsp::FastKey, stored);
    // Writes the value out before the dialog is built and reads its own QSettings.
    settings.sync();

    make(Kind::Dsp);
    auto *box = dialog->findChild<QCheckBox *>("chkFast");
    QVERIFY(box);
    QCOMPARE(box->isChecked(), checked);

    // Each click stores the new state at once, as a fresh QSettings read shows; two clicks restore
    // the starting value.
    box->click();
    QCOMPARE(QSettings().value(LoadDsp::FastKey).toBool(), !checked);
    box->click();
    QCOMPARE(QSettings().value(LoadDsp::FastKey).toBool(), checked);
    // The load in hand goes on as it was queued.
    QCOMPARE(label()->text(), QString("Запрос идентификатора устройства"));
}

QTEST_MAIN(TestLoaders)
#include "tst_loaders.moc"
