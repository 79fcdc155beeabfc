/*
 * Checks that creating a new configuration and saving it gives a byte-exact file. The expected
 * image is built separately: DevImage::create for the model and the saved day, then every block
 * editor at level 0 run over it in DevImage::creationOrder, then the file check stamped last, and
 * all TDev::Size bytes are compared. A data-driven test spot-checks word runs at fixed offsets for
 * LT (1) and NT (2), and a third opens one network editor to see the new values shown. Each test
 * starts an unplugged fixture in init and stops it in cleanup.
 */
#include "devimage.h"
#include "identifiers.h"
#include "shellfixture.h"
#include "wamp.h"
#include "wcodec.h"
#include "wdecoder.h"
#include "wencoder.h"
#include "wgpio.h"
#include "winput.h"
#include "wlink.h"
#include "wmac.h"
#include "wmux.h"
#include "woutput.h"
#include "wphy.h"
#include "wradio.h"
#include "wrecord.h"

#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

using Words = QList<quint16>;

// "Создать": the new image is the zero image with every editor's defaults, written block by block in the
// creation order by the editors themselves in defaults mode, and the identifiers block of the day.
class TestNewConfiguration : public QObject
{
    Q_OBJECT

    // The saved file of a new configuration of a model (1 LT, 2 NT).
    TDev created(int model)
    {
        // The fixture's prompts answer the save dialog with path, so saveAs writes into the
        // temporary directory without a real dialog.
        fx.createConfiguration(model);
        const QString path = dir.filePath("new.mcd");
        fx.prompts.fileNames = {path};
        fx.window->saveAs();
        // Value-initialised, so if the file cannot be opened the image stays zero and the byte
        // comparison fails on content.
        TDev dev{};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.read(reinterpret_cast<char *>(dev.bytes), TDev::Size);
        return dev;
    }

    // The editor of a block, built straight from its class at level 0 on the image: it writes its
    // defaults and closes unseen.
    static void editorDefaults(TDev &dev, BlockView::Kind kind, int index)
    {
        // Each editor gets a pointer into the image at its block's offset, and the model-dependent
        // editors also get the identity field, so they pick LT or NT defaults from the image
        // itself.
        quint8 *block = dev.bytes + BlockView::blockOffset(kind, index);
        const quint8 *model = dev.bytes + TDev::IdentityOffset;
        const auto i = quint8(index);
        // Static, so the Prompts reference handed to WLink outlives every editor built here.
        static Prompts prompts;
        // The editor is destroyed when the function returns without ever being shown, so whatever
        // defaults it writes are in the image by then.
        std::unique_ptr<QWidget> editor;
        switch (kind) {
        case BlockView::Link:
            editor.reset(new WLink(nullptr, model, block, i, 0, prompts));
            break;
        case BlockView::Mux:
            editor.reset(new WMux(model, block, 0));
            break;
        case BlockView::Mac:
            editor.reset(new WMac(nullptr, model, block, 0, false));
            break;
        case BlockView::Phy:
            editor.reset(new WPhy(nullptr, model, block, 0, false));
            break;
        case BlockView::Codec:
            editor.reset(new WCodec(block, 0));
            break;
        case BlockView::Radio:
            editor.reset(new WRadio(nullptr, model, block, i, 0, false));
            break;
        case BlockView::Input:
            editor.reset(new WInput(nullptr, model, block, i, 0, false));
            break;
        case BlockView::Output:
            editor.reset(new WOutput(nullptr, model, block, i, 0, false));
            break;
        case BlockView::Encoder:
            editor.reset(new WEncoder(nullptr, block, 0, false));
            break;
        case BlockView::Decoder:
            editor.reset(new WDecoder(nullptr, block, i, 0, false));
            break;
        case BlockView::Gpio:
            editor.reset(new WGpio(nullptr, model, block, i, 0, false));
            break;
        case BlockView::Record:
            // The record editor also gets a pointer to the record level word, which lies outside
            // its own block.
            editor.reset(new WRecord(nullptr, model, block, dev.bytes + BlockView::RecordLevelOffset, 0, false));
            break;
        case BlockView::Amp:
            editor.reset(new WAmp(nullptr, block, 0, false));
            break;
        }
        // Defaults mode must not show the editor; a visible one would mean a window appeared
        // during "Создать".
        QVERIFY(!editor->isVisible());
    }

    // Collects count 16-bit words two bytes apart from a byte offset, in the same form as the
    // expected rows, so a mismatch prints both lists.
    static Words wordsAt(const TDev &dev, int offset, int count)
    {
        Words words;
        for (int i = 0; i < count; ++i)
            words.append(dev.word(offset + 2 * i));
        return words;
    }

    // A PHY register slot is two words; the register is the second.
    static Words phySlots(std::initializer_list<quint16> registers)
    {
        // For example {0x4000, 0x016E} becomes {0, 0x4000, 0, 0x016E}.
        Words words;
        for (quint16 r : registers)
            words << 0 << r;
        return words;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        fx.initSettings();
    }
    // Unplugged: a new configuration needs no controller.
    void init() { fx.start(false); }
    void cleanup() { fx.stop(); }

    void zeroImagePlusEveryEditorsDefaults_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("LT") << 1;
        QTest::newRow("NT") << 2;
    }
    void zeroImagePlusEveryEditorsDefaults()
    {
        QFETCH(int, model);
        const TDev made = created(model);
        QVERIFY(DevImage::hasValidFileCheck(made));
        const quint8 *ids = made.identifiers();
        // The creation day is read back from the saved identifiers so the expected image can be
        // built with the same date.
        const QDate day(Identifiers::year(ids), Identifiers::month(ids), Identifiers::day(ids));
        // Today or yesterday, so a run that crosses midnight between saving and checking still
        // passes.
        QVERIFY(day == QDate::currentDate() || day.addDays(1) == QDate::currentDate());

        TDev expected = DevImage::create(model == 1 ? TDev::ModelLT : TDev::ModelNT, day, {});
        // Editors run in the shell's creation order, so each one sees the same partly filled image
        // it saw there.
        for (const auto &[kind, index] : DevImage::creationOrder())
            editorDefaults(expected, kind, index);
        // Stamped only after all editors have written, since the check covers the finished
        // content.
        DevImage::stampFileCheck(expected);
        // Byte by byte, so a failure names the first differing offset.
        for (int x = 0; x < TDev::Size; ++x)
            QVERIFY2(made.bytes[x] == expected.bytes[x], qPrintable(QString("byte %1").arg(x)));
    }

    void networkAndInterfaceDefaults_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("offset");
        QTest::addColumn<Words>("expected");

        const Words zeros12(12, 0);
        // Radio blocks are 13 words apart (byte 4, then byte 30): LT radio 1 is 3 set words plus
        // 10 zeros, every other row is 1 word plus 12 zeros.
        QTest::newRow("LT radio 1: GM, volume 127") << 1 << 4 << Words{1, 0, 127} + Words(10, 0);
        QTest::newRow("LT radio 2: off") << 1 << 30 << Words{4} + zeros12;
        QTest::newRow("NT radio 1: GM, no volume") << 2 << 4 << Words{1} + zeros12;
        QTest::newRow("NT radio 2: off") << 2 << 30 << Words{4} + zeros12;

        // Channel blocks are 27 words (54 bytes) from byte 270; channel 8 sits at 270 + 54 * 7 =
        // 648 and its two port words run to 30017, where channel 1 has 30010.
        QTest::newRow("LT channel 1") << 1 << 270
                                      << Words{0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x010A, 0xC0A8, 0x011A, 30010,
                                               30010,  0,      128,    10,     31,     10,     5,      16,     32,
                                               12,     2,      32,     192,    5,      0,      0,      0,      0};
        QTest::newRow("LT channel 8") << 1 << 270 + 54 * 7
                                      << Words{0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x010A, 0xC0A8, 0x011A, 30017,
                                               30017,  0,      128,    10,     31,     10,     5,      16,     32,
                                               12,     2,      32,     192,    1,      2,      2,      2,      0};
        QTest::newRow("NT channel 1") << 2 << 270 << Words{0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x011A, 0, 0,  30010,
                                                           0,      0,      128,    10,     31,     10,     5, 16, 0,
                                                           12,     2,      32,     192,    5,      0,      0, 0,  0};
        // Word 22 of NT channel 4: byte 270 + 162 + 44 = 476, five words.
        QTest::newRow("NT channel 4 matrix words") << 2 << 270 + 54 * 3 + 2 * 22 << Words{1, 2, 2, 2, 0};

        // Four words from byte 702; LT and NT swap which port is input and which output.
        QTest::newRow("LT GPIO: port 1 input, port 2 output") << 1 << 702 << Words{1, 32, 2, 32};
        QTest::newRow("NT GPIO: port 1 output, port 2 input") << 2 << 702 << Words{2, 32, 1, 32};

        // Only the LT MAC block is checked: twelve zero words.
        QTest::newRow("MAC") << 1 << 710 << zeros12;
        // Sixteen register slots, 32 words, from byte 734.
        QTest::newRow("LT PHY") << 1 << 734
                                << phySlots({0x4000, 0x016E, 0x0000, 0x4800, 0x0004, 0x03E8, 0x7CE0, 0x001F, 0x00B0,
                                             0x0500, 0x0300, 0x0400, 0x009F, 0x8000, 0xFFFF, 0xA800});
        QTest::newRow("NT PHY") << 2 << 734
                                << phySlots(
                                       {0x0000, 0x0004, 0xF801, 0x0020, 0x010B, 0x0001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    void networkAndInterfaceDefaults()
    {
        QFETCH(int, model);
        QFETCH(int, offset);
        QFETCH(Words, expected);
        // Compares exactly as many words as the row expects, so each row sets its own length.
        QCOMPARE(wordsAt(created(model), offset, int(expected.size())), expected);
    }

    void theEditorsShowTheNewConfiguration()
    {
        fx.createConfiguration(2);
        // Activating the tree item opens the channel editor as an MDI child with that same title.
        fx.activate("Сеть - IP Канал 3");
        QWidget *link = fx.childWindow("Сеть - IP Канал 3");
        QVERIFY(link);
        QCOMPARE(link->findChild<QLineEdit *>("sIp")->text(), QString("192.168.1.26"));
        // Follows the port run of the channel rows: 30010 for channel 1, so 30012 for channel 3.
        QCOMPARE(link->findChild<QSpinBox *>("sPort")->value(), 30012);
        // On NT the destination address field of the editor is hidden.
        QVERIFY(link->findChild<QWidget *>("sDstIp")->isHidden());
    }

private:
    ShellFixture fx;
    QTemporaryDir dir;
};

QTEST_MAIN(TestNewConfiguration)
#include "tst_newconfiguration.moc"
