// Every window of the tree shows its texts whole at the default font: no label cut at its edge, no
// number cut in its box, no dial's end label over the dial's notches.

#include "shellfixture.h"

#include <QAbstractSpinBox>
#include <QDial>
#include <QLabel>
#include <QTest>

class TestTextsFit : public QObject
{
    Q_OBJECT

    ShellFixture fx;

    static QStringList clippedTexts(QWidget *window)
    {
        QStringList clipped;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty() ||
                label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin();
            if (needed > label->contentsRect().width())
                clipped << QStringLiteral("label %1 \"%2\": %3 > %4")
                               .arg(label->objectName(), label->text())
                               .arg(needed)
                               .arg(label->contentsRect().width());
        }
        for (QAbstractSpinBox *box : window->findChildren<QAbstractSpinBox *>()) {
            // The box's own hint is the width its widest value needs beside the arrows.
            if (box->isVisibleTo(window) && box->minimumSizeHint().width() > box->width())
                clipped << QStringLiteral("box %1: %2 > %3")
                               .arg(box->objectName())
                               .arg(box->minimumSizeHint().width())
                               .arg(box->width());
        }
        for (QDial *dial : window->findChildren<QDial *>()) {
            for (QLabel *label : dial->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (label->isVisibleTo(window) && !label->text().isEmpty() &&
                    label->geometry().intersects(dial->geometry()))
                    clipped << QStringLiteral("label %1 over dial %2").arg(label->objectName(), dial->objectName());
            }
        }
        return clipped;
    }

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void everyWindowShowsItsTextsWhole_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("T-530LT") << 1;
        QTest::newRow("T-530NT") << 2;
    }
    void everyWindowShowsItsTextsWhole()
    {
        QFETCH(int, model);
        fx.start(true);
        fx.enterServiceCode("Root_Opening");
        fx.createConfiguration(model);
        QStringList clipped;
        for (const QString &name : fx.treeNames()) {
            // Tasks start jobs on the controller; the monitor's windows are tried where they are built.
            if (name.isEmpty() || name.startsWith("Задачи") || name.startsWith("Монитор"))
                continue;
            fx.activate(name);
            fx.settle();
            QWidget *window = fx.childWindow(name);
            if (!window)
                continue;
            for (const QString &text : clippedTexts(window))
                clipped << name + ": " + text;
            window->parentWidget()->close();
            fx.settle();
        }
        for (const QString &line : std::as_const(clipped))
            qWarning().noquote() << line;
        QVERIFY2(clipped.isEmpty(), qPrintable(QString::number(clipped.size()) + " texts cut"));
    }

    // With room in the area a window opens as wide as it was made, not at the least its layout allows.
    void aWindowOpensAsLargeAsItWasMade()
    {
        fx.start(true);
        fx.window->resize(1600, 1000);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window));
        fx.createConfiguration(1);
        fx.activate("Монитор - Сигнал вход 0");
        QWidget *scope = fx.childWindow("Монитор - Сигнал вход 0");
        QVERIFY(scope);
        QVERIFY2(scope->width() >= 640, qPrintable(QString::number(scope->width())));
    }
};

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
