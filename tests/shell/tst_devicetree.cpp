/*
 * Tests the device tree the main window builds from a loaded configuration. The ShellFixture
 * starts a window; loadAt raises its access level by entering a service code and creates a
 * configuration of model 1 or 2. The tests then check tree names, icons and window-table codes,
 * the dock, action states and log lines, clipped-name tool tips, and how MDI sub-windows open and
 * are raised. cleanup stops the fixture after each test function, so every test begins from its
 * own loadAt. The last test checks WindowCatalog::view directly, without a window: it maps a
 * window code to a block-view kind and index, or to nothing.
 */
#include "shellfixture.h"
#include "windowcatalog.h"

#include <QHeaderView>

namespace {
// One expected tree entry. A nested item is named "parent - child", as treeNames lists them.
struct Item
{
    QString name;
    // Base name of a PNG under ":/images/".
    QString icon;
    int code; // -1: opens nothing
};

// The tree of a T-530LT configuration at the user level, item by item.
QList<Item> userTreeOfLT()
{
    // The low byte of a code numbers the instance. For example, IP channel 3 is 0x01000000 + 2 =
    // 0x01000002.
    QList<Item> items{{"Задачи", "db_task", -1},
                      {"Задачи - Прочитать", "db_read", 0x00000000},
                      {"Задачи - Записать", "db_save", 0x00000100},
                      {"Сеть", "net", -1}};
    for (int c = 0; c < 8; ++c) {
        items.append({QString("Сеть - IP Канал %1").arg(c + 1), "net_channel", 0x01000000 + c});
    }
    // At this level on this model, radio 1 has a parameters item and radio 2 has none. Radio 2
    // items end in 1 where radio 1 items end in 0.
    items.append({{"Сеть - Коммутатор", "mux", 0x01000100},
                  {"Сеть - Драйвер", "phy", 0x01000300},
                  {"Радио", "radio", -1},
                  {"Радио - Радио 1", "radio", -1},
                  {"Радио 1 - Параметры", "radio_port", 0x02000100},
                  {"Радио 1 - Вход микрофона", "mic", 0x02000200},
                  {"Радио 1 - Выход приемника", "transmit", 0x02000300},
                  {"Радио 1 - Выход гарнитуры", "cast", 0x02000400},
                  {"Радио 1 - Аудио кодер", "encoder", 0x02000700},
                  {"Радио - Радио 2", "radio", -1},
                  {"Радио 2 - Вход микрофона", "mic", 0x02000201},
                  {"Радио 2 - Выход приемника", "transmit", 0x02000301},
                  {"Радио 2 - Выход гарнитуры", "cast", 0x02000401},
                  {"Радио 2 - Аудио кодер", "encoder", 0x02000701},
                  {"Радио - Aудио декодеры", "decoder", -1}});
    // Decoder channels 1..8 get codes 0x02000800..0x02000807.
    for (int c = 0; c < 8; ++c) {
        items.append({QString("Aудио декодеры - Канал %1").arg(c + 1), "decoder_ch", 0x02000800 + c});
    }
    items.append({{"GPIO", "gpio", -1},
                  {"GPIO - Порт 1", "gpio", 0x03000000},
                  {"GPIO - Порт 2", "gpio", 0x03000001},
                  {"Усилитель НЧ", "sound", 0x04000000},
                  {"Регистратор", "recorder_ctrl", 0x05000000},
                  {"Статистика", "report", -1},
                  {"Статистика - Общая", "report", 0x06000000},
                  {"Статистика - Радио 1", "report", 0x06000200},
                  {"Статистика - Радио 2", "report", 0x06000201}});
    // IP channel statistics come after the radio statistics, with codes 0x06000100..0x06000107.
    for (int c = 0; c < 8; ++c) {
        items.append({QString("Статистика - IP Канал %1").arg(c + 1), "report", 0x06000100 + c});
    }
    items.append({{"Монитор", "monitor", -1},
                  {"Монитор - Сигнал вход 0", "channel", 0x07000000},
                  {"Монитор - Сигнал вход 1", "channel", 0x07000001},
                  {"Монитор - Сигнал выход 0", "channel", 0x07000100},
                  {"Монитор - Сигнал выход 1", "channel", 0x07000101},
                  {"Информация", "info", 0x08000000}});
    return items;
}

// QIcon has no equality, so icons are compared by the pixels of a 24-pixel rendering.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(24).toImage();
}

// Items that only raised access levels show; level 1 rows expect none of them.
const QStringList ServiceItems{
    "Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО", "Задачи - Загрузить ID", "Сеть - MAC", "Радио - Кодек",
    "Монитор - Трассировка"};
// The service code entered to reach each level; level 1 needs no code and has no entry.
const QMap<int, QString> CodeOfLevel{{1, "Oper_Opening"}, {2, "Prog_Opening"},  {3, "Plate_Opening"},
                                     {4, "Lan_Opening"},  {5, "Sniff_Opening"}, {6, "Lqjuong_Fiqipkv"},
                                     {10, "Root_Opening"}};
} // namespace

class TestDeviceTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    // Stopping after every test function lets the next loadAt start a fresh window.
    void cleanup() { fx.stop(); }

    void userTreeOfLT();
    void itemsByModelAndLevel_data();
    void itemsByModelAndLevel();
    void serviceItemsKeepTheirCodes();
    void dockAndActionsOfABuiltTree_data();
    void dockAndActionsOfABuiltTree();
    void closingTheDeviceClearsTheTree();
    void closedDockComesBackWithTheNextTree();
    void clippedNamesShowAsToolTips();
    void fixedWindowsHaveNoMaximizeButton();
    void openWindowIsRaised();
    void groupItemsOpenNothing_data();
    void groupItemsOpenNothing();
    void otherColumnsOpenNothing();
    void blockViewOfEachCode_data();
    void blockViewOfEachCode();

private:
    void loadAt(int model, int level);

    ShellFixture fx;
};

// A failed QCOMPARE or QVERIFY here returns only from loadAt. The calling test then goes on,
// though the failure is already recorded.
void TestDeviceTree::loadAt(int model, int level)
{
    fx.start(false);
    if (level != 1) {
        fx.enterServiceCode(CodeOfLevel.value(level));
        QCOMPARE(fx.window->accessLevel(), quint8(level));
    }
    // Model 1 gives the LT configuration and model 2 the NT one, as the dock titles below show.
    fx.createConfiguration(model);
    QVERIFY(fx.window->hasConfiguration());
}

void TestDeviceTree::userTreeOfLT()
{
    loadAt(1, 1);
    const QList<Item> expected = ::userTreeOfLT();
    QStringList expectedNames;
    for (const Item &item : expected) {
        expectedNames << item.name;
    }
    // Names must match exactly and in order, so an added, missing or moved item fails here.
    QCOMPARE(fx.treeNames(), expectedNames);

    const QMap<QString, int> &table = fx.window->windowTable();
    for (const Item &item : expected) {
        QTreeWidgetItem *treeItem = fx.treeItem(item.name);
        // Every item starts collapsed.
        QVERIFY2(!treeItem->isExpanded(), qPrintable(item.name));
        QVERIFY2(iconImage(treeItem->icon(0)) == iconImage(QIcon(":/images/" + item.icon + ".png")),
                 qPrintable(item.name));
        // Group items have no entry in the window table; every other item maps to its code.
        if (item.code < 0) {
            QVERIFY2(!table.contains(item.name), qPrintable(item.name));
        } else {
            QVERIFY2(table.value(item.name, -1) == item.code, qPrintable(item.name));
        }
    }
}

void TestDeviceTree::itemsByModelAndLevel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // LT has microphone inputs, receiver outputs and the amplifier; NT has receiver inputs,
    // microphone outputs and radio 2 parameters.
    const QStringList ltRadio{"Радио 1 - Параметры", "Радио 1 - Вход микрофона", "Радио 2 - Выход гарнитуры",
                              "Усилитель НЧ"};
    const QStringList ntRadio{"Радио 1 - Параметры", "Радио 2 - Параметры", "Радио 1 - Вход приемника",
                              "Радио 2 - Выход микрофона"};
    QTest::newRow("LT, level 1") << 1 << 1 << ltRadio
                                 << QStringList{"Радио 2 - Параметры", "Радио 1 - Вход приемника"} + ServiceItems;
    QTest::newRow("NT, level 1") << 2 << 1 << ntRadio
                                 << QStringList{"Усилитель НЧ", "Радио 1 - Вход микрофона", "Радио 1 - Выход приемника",
                                                "Радио 2 - Выход гарнитуры"} +
                                        ServiceItems;
    // Levels 2, 3 and 5 each add their own service items only. Levels 4 and 6 add none, and level
    // 10 adds all of them.
    QTest::newRow("LT, level 2") << 1 << 2 << QStringList{"Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО"}
                                 << QStringList{"Задачи - Загрузить ID", "Сеть - MAC", "Радио - Кодек",
                                                "Монитор - Трассировка"};
    QTest::newRow("NT, level 3") << 2 << 3 << QStringList{"Задачи - Загрузить ID"}
                                 << QStringList{"Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО", "Сеть - MAC",
                                                "Радио - Кодек", "Монитор - Трассировка"};
    QTest::newRow("LT, level 4") << 1 << 4 << ltRadio << ServiceItems;
    QTest::newRow("NT, level 5") << 2 << 5 << QStringList{"Монитор - Трассировка"}
                                 << QStringList{"Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО",
                                                "Задачи - Загрузить ID", "Сеть - MAC", "Радио - Кодек"};
    QTest::newRow("NT, level 6") << 2 << 6 << ntRadio << ServiceItems;
    QTest::newRow("LT, level 10") << 1 << 10 << ServiceItems + ltRadio << QStringList{"Радио 2 - Параметры"};
    QTest::newRow("NT, level 10") << 2 << 10 << ServiceItems + ntRadio << QStringList{"Усилитель НЧ"};
}

void TestDeviceTree::itemsByModelAndLevel()
{
    QFETCH(int, model);
    QFETCH(int, level);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    loadAt(model, level);
    const QStringList names = fx.treeNames();
    for (const QString &name : present) {
        QVERIFY2(names.contains(name), qPrintable(name));
    }
    for (const QString &name : absent) {
        QVERIFY2(!names.contains(name), qPrintable(name));
    }
    // Whatever the level, the parts every configuration has are there.
    QVERIFY(names.contains("Aудио декодеры - Канал 8"));
    QVERIFY(names.contains("Информация"));
    // The encoder item is checked to appear once, not duplicated by the model or level logic.
    QCOMPARE(names.count("Радио 1 - Аудио кодер"), 1);
}

void TestDeviceTree::serviceItemsKeepTheirCodes()
{
    // Level 10 on NT shows every service item alongside the NT radio items.
    loadAt(2, 10);
    const QMap<QString, int> &table = fx.window->windowTable();
    QCOMPARE(table.value("Задачи - Загрузить DSP ПО"), 0x00000200);
    QCOMPARE(table.value("Задачи - Загрузить MCU ПО"), 0x00000300);
    QCOMPARE(table.value("Задачи - Загрузить ID"), 0x00000400);
    QCOMPARE(table.value("Сеть - MAC"), 0x01000200);
    QCOMPARE(table.value("Радио - Кодек"), 0x02000000);
    QCOMPARE(table.value("Монитор - Трассировка"), 0x07000200);
    QCOMPARE(table.value("Радио 2 - Параметры"), 0x02000101);
    QCOMPARE(table.value("Радио 2 - Вход приемника"), 0x02000501);
    QCOMPARE(table.value("Радио 2 - Выход микрофона"), 0x02000601);
    // The radio items come right after the codec, the decoders after the second radio interface.
    const QStringList names = fx.treeNames();
    // Each service item must sit directly after its neighbour in tree order, not just somewhere in
    // the tree.
    QCOMPARE(names.indexOf("Радио - Кодек"), names.indexOf("Радио") + 1);
    QCOMPARE(names.indexOf("Сеть - MAC"), names.indexOf("Сеть - Коммутатор") + 1);
    QCOMPARE(names.indexOf("Монитор - Трассировка"), names.indexOf("Монитор - Сигнал выход 1") + 1);
}

void TestDeviceTree::dockAndActionsOfABuiltTree_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("load");

    // Titles start with a space, and the log line compares them trimmed. Only levels 2 and 10
    // enable loadAct.
    QTest::newRow("LT, level 1") << 1 << 1 << " T-530LT" << false;
    QTest::newRow("NT, level 1") << 2 << 1 << " T-530NT" << false;
    QTest::newRow("NT, level 2") << 2 << 2 << " T-530NT" << true;
    QTest::newRow("LT, level 3") << 1 << 3 << " T-530LT" << false;
    QTest::newRow("LT, level 10") << 1 << 10 << " T-530LT" << true;
}

void TestDeviceTree::dockAndActionsOfABuiltTree()
{
    QFETCH(int, model);
    QFETCH(int, level);
    QFETCH(QString, title);
    QFETCH(bool, load);

    loadAt(model, level);
    QDockWidget *dock = fx.treeDock();
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), title);
    QCOMPARE(dock->widget(), fx.tree());
    QCOMPARE(fx.window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    QVERIFY(fx.tree()->isHeaderHidden());
    QCOMPARE(fx.tree()->columnCount(), 1);
    // The tree's width hint of 190 is what the dock opens at (see clippedNamesShowAsToolTips).
    QCOMPARE(fx.tree()->sizeHint().width(), 190);

    QVERIFY(fx.action("saveAct")->isEnabled());
    QVERIFY(fx.action("saveAsAct")->isEnabled());
    // Written only to a controller that is there: none is.
    QVERIFY(!fx.action("writeAct")->isEnabled());
    QCOMPARE(fx.action("loadAct")->isEnabled(), load);
    // userAct is checked only at level 1.
    QCOMPARE(fx.action("userAct")->isChecked(), level == 1);
    QVERIFY(fx.logLines().contains("Загружена конфигурация контроллера " + title.trimmed()));
}

void TestDeviceTree::closingTheDeviceClearsTheTree()
{
    loadAt(1, 2);
    fx.activate("Информация");
    // QPointers turn null if the dock or tree is deleted, and flushing deferred deletes afterwards
    // makes such a deletion visible.
    QPointer<QDockWidget> dock = fx.treeDock();
    QPointer<CDevTree> tree = fx.tree();

    fx.action("closeAct")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    // Tree and dock stay, empty and without a title.
    QVERIFY(dock && tree);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(dock->windowTitle(), QString());
    // With no configuration, saving, writing and loading are all disabled.
    for (const char *name : {"saveAct", "saveAsAct", "writeAct", "loadAct"}) {
        QVERIFY2(!fx.action(name)->isEnabled(), name);
    }

    // The next configuration fills the same tree.
    fx.createConfiguration(2);
    // The second configuration reuses the very same tree and dock objects.
    QCOMPARE(fx.tree(), tree.data());
    QCOMPARE(fx.treeDock(), dock.data());
    QCOMPARE(dock->windowTitle(), QString(" T-530NT"));
    QVERIFY(fx.treeNames().contains("Радио 2 - Параметры"));
}

void TestDeviceTree::closedDockComesBackWithTheNextTree()
{
    loadAt(1, 1);
    fx.window->show();
    fx.treeDock()->close();
    QVERIFY(!fx.treeDock()->isVisible());
    // A yes answer is queued for any question the second createConfiguration raises.
    fx.prompts.answers = {true};
    fx.createConfiguration(2);
    QVERIFY(fx.treeDock()->isVisible());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
}

void TestDeviceTree::clippedNamesShowAsToolTips()
{
    loadAt(1, 1);
    fx.window->show();
    // The window must be exposed so the dock has real geometry before its width is checked.
    QVERIFY(QTest::qWaitForWindowExposed(fx.window));
    QDockWidget *dock = fx.treeDock();
    CDevTree *tree = fx.tree();
    // The dock opens at the tree's width and can be widened.
    QCOMPARE(dock->width(), tree->sizeHint().width());
    tree->expandAll();
    fx.window->resizeDocks({dock}, {400}, Qt::Horizontal);
    // QTRY_COMPARE polls until the resize has been applied.
    QTRY_COMPARE(dock->width(), 400);
    // At 400 pixels, with every item expanded, no name is clipped.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QVERIFY2(tree->clippedText(*it).isEmpty(), qPrintable((*it)->text(0)));
    }

    // Narrow, a long name no longer fits: its whole text becomes the tool tip, a short one needs none.
    fx.window->resizeDocks({dock}, {110}, Qt::Horizontal);
    QTRY_COMPARE(dock->width(), 110);
    QTreeWidgetItem *headset = fx.treeItem("Радио 1 - Выход гарнитуры");
    QVERIFY(headset);
    // A clipped item returns its whole own text, without the parent prefix the fixture uses to
    // name it.
    QCOMPARE(tree->clippedText(headset), QString("Выход гарнитуры"));
    QVERIFY(tree->clippedText(fx.treeItem("GPIO")).isEmpty());
}

void TestDeviceTree::fixedWindowsHaveNoMaximizeButton()
{
    loadAt(1, 1);
    fx.activate("Информация");
    QMdiSubWindow *sub = fx.mdi()->subWindowList().first();
    // Equal minimum and maximum sizes make the sub-window's content fixed-size.
    QCOMPARE(sub->widget()->minimumSize(), sub->widget()->maximumSize());
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(sub->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void TestDeviceTree::openWindowIsRaised()
{
    loadAt(1, 1);
    fx.activate("Информация");
    QCOMPARE(fx.mdi()->subWindowList().size(), 1);
    QMdiSubWindow *info = fx.mdi()->subWindowList().first();
    QCOMPARE(info->widget()->windowTitle(), QString("Информация"));
    QCOMPARE(info->widget()->metaObject()->className(), "WInfo");

    // about() opens a second sub-window and takes the focus from the information window.
    fx.window->about();
    QVERIFY(fx.mdi()->activeSubWindow() != info);
    fx.activate("Информация");
    // Activating the item again raises the existing window instead of adding a third.
    QCOMPARE(fx.mdi()->subWindowList().size(), 2);
    QCOMPARE(fx.mdi()->activeSubWindow(), info);
}

void TestDeviceTree::groupItemsOpenNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("network") << "Сеть";
    QTest::newRow("radio interface") << "Радио - Радио 1";
    QTest::newRow("decoders") << "Радио - Aудио декодеры";
    QTest::newRow("statistics") << "Статистика";
    QTest::newRow("tasks") << "Задачи";
}

void TestDeviceTree::groupItemsOpenNothing()
{
    QFETCH(QString, name);
    loadAt(1, 1);
    fx.activate(name);
    // A group item opens no window and asks no question.
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(fx.prompts.questions.isEmpty());
}

void TestDeviceTree::otherColumnsOpenNothing()
{
    loadAt(1, 1);
    // Only column 0 opens a window; activation in column 1 is ignored.
    fx.window->openItem(fx.treeItem("Информация"), 1);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    fx.window->openItem(fx.treeItem("Информация"), 0);
    QCOMPARE(fx.mdi()->subWindowList().size(), 1);
}

void TestDeviceTree::blockViewOfEachCode_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");

    // Output views share one kind with differing indices: receiver output 2 is 1, headset output 1
    // is 2, headset output 2 is 4.
    QTest::newRow("IP channel 8") << 0x01000007u << true << int(BlockView::Link) << 7;
    QTest::newRow("matrix") << 0x01000100u << true << int(BlockView::Mux) << 0;
    QTest::newRow("MAC") << 0x01000200u << true << int(BlockView::Mac) << 0;
    QTest::newRow("PHY") << 0x01000300u << true << int(BlockView::Phy) << 0;
    QTest::newRow("codec") << 0x02000000u << true << int(BlockView::Codec) << 0;
    QTest::newRow("radio 2") << 0x02000101u << true << int(BlockView::Radio) << 1;
    QTest::newRow("microphone input 2") << 0x02000201u << true << int(BlockView::Input) << 1;
    QTest::newRow("receiver output 2") << 0x02000301u << true << int(BlockView::Output) << 1;
    QTest::newRow("headset output 1") << 0x02000400u << true << int(BlockView::Output) << 2;
    QTest::newRow("headset output 2") << 0x02000401u << true << int(BlockView::Output) << 4;
    QTest::newRow("receiver input 2") << 0x02000501u << true << int(BlockView::Input) << 1;
    QTest::newRow("microphone output 2") << 0x02000601u << true << int(BlockView::Output) << 1;
    QTest::newRow("encoder 2") << 0x02000701u << true << int(BlockView::Encoder) << 1;
    QTest::newRow("decoder 8") << 0x02000807u << true << int(BlockView::Decoder) << 7;
    QTest::newRow("GPIO port 2") << 0x03000001u << true << int(BlockView::Gpio) << 1;
    QTest::newRow("amplifier") << 0x04000000u << true << int(BlockView::Amp) << 0;
    QTest::newRow("recorder") << 0x05000000u << true << int(BlockView::Record) << 0;
    // Radio 9 and IP channel 9 lie outside the catalog, as do the task, statistics and information
    // codes, so no block view exists for them.
    QTest::newRow("radio id 9") << 0x02000900u << false << 0 << 0;
    QTest::newRow("IP channel 9") << 0x01000008u << false << 0 << 0;
    QTest::newRow("read task") << 0x00000000u << false << 0 << 0;
    QTest::newRow("statistics") << 0x06000000u << false << 0 << 0;
    QTest::newRow("information") << 0x08000000u << false << 0 << 0;
}

void TestDeviceTree::blockViewOfEachCode()
{
    QFETCH(quint32, code);
    QFETCH(bool, editor);
    QFETCH(int, kind);
    QFETCH(int, index);

    // view returns an empty optional for codes without an editor; kind and index are compared only
    // when one exists.
    const std::optional<WindowCatalog::View> view = WindowCatalog::view(code);
    QCOMPARE(view.has_value(), editor);
    if (editor) {
        QCOMPARE(int(view->kind), kind);
        QCOMPARE(view->index, index);
    }
}

// QTEST_MAIN creates the widget application the window and docks need.
QTEST_MAIN(TestDeviceTree)
#include "tst_devicetree.moc"
