#include "editordefaults.h"
#include "editorrig.h"

// A new configuration: the audio blocks hold their editors' defaults, written in creation order, and
// the blocks of the other editors are left as they were.
class TestEditorDefaults : public QObject
{
    Q_OBJECT

    static QList<quint16> words(const TDev &dev, int offset, int count)
    {
        QList<quint16> out;
        for (int i = 0; i < count; ++i)
            out.append(dev.word(offset + 2 * i));
        return out;
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void audioBlocksHoldTheirDefaults_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::newRow("LT") << TDev::ModelLT;
        QTest::newRow("NT") << TDev::ModelNT;
    }
    void audioBlocksHoldTheirDefaults()
    {
        QFETCH(quint16, model);
        const bool lt = model == TDev::ModelLT;
        const TDev dev = DevImage::create(model, QDate(2024, 6, 1), &EditorDefaults::write);

        QCOMPARE(words(dev, 56, 3), (QList<quint16>{0x0000, 0x0180, 0x0200}));
        QCOMPARE(dev.word(96), quint16(lt ? 0x167C : 0x1604));
        QCOMPARE(dev.word(96 + 18 + 2), quint16(lt ? 0x110F : 0x11FF));
        QCOMPARE(dev.word(132), quint16(lt ? 0x5C80 : 0x5B00));
        QCOMPARE(dev.word(132 + 50 + 8), quint16(0x3A06));
        for (int r = 0; r < 2; ++r)
            QCOMPARE(words(dev, 202 + 10 * r, 5), (QList<quint16>{0, 9, 1, 0x3F00, 0x3F00}));
        for (int c = 0; c < 8; ++c)
            QCOMPARE(words(dev, 222 + 6 * c, 3), (QList<quint16>{0, 2, 0}));
        // Output selector 4's bytes end with the recorder's defaults.
        QCOMPARE(words(dev, 172, 5), lt ? (QList<quint16>{0x3280, 0x3180, 0x2F80, 0x2E80, 0x330D})
                                        : (QList<quint16>{0x3180, 0x3280, 0x2E80, 0x2F80, 0x330D}));
        QCOMPARE(words(dev, 196, 3), (QList<quint16>{0, 0, 0}));
        QCOMPARE(words(dev, 192, 2), (QList<quint16>{0x2A00, 0xD600}));

        // Radio interfaces, IP channels, GPIO, MAC and PHY come from their own editors.
        const TDev bare = DevImage::create(model, QDate(2024, 6, 1));
        for (const auto &[from, to] : {std::pair{4, 56}, std::pair{270, 798}})
            QVERIFY(std::equal(dev.bytes + from, dev.bytes + to, bare.bytes + from));
    }
};

QTEST_MAIN(TestEditorDefaults)
#include "tst_editordefaults.moc"
