#include "tracelines.h"
#include "tracepane.h"

#include <QScrollBar>
#include <QTest>

namespace {
QByteArray frame(int n)
{
    QByteArray record = QByteArray::fromHex("0000");
    record.append(char(n >> 8));
    record.append(char(n));
    return record;
}

void addFrame(TraceLines &lines, int n)
{
    const QByteArray record = frame(n);
    lines.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
}

void addFrame(TracePane &pane, int n)
{
    const QByteArray record = frame(n);
    pane.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
}

QString lineOf(int n)
{
    return QString::asprintf("00:00:00-> Bus+ RxD=>0x%02X; 0x%02X; ", n >> 8 & 0xFF, n & 0xFF);
}
} // namespace

class TestTracePane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldestLinesLeaveAtTheLimit();
    void bytesBoundTheLinesHeld();
    void memoryStaysBoundedOverALongRun();
    void textLinesAndClear();
    void newestOnTopAndTheViewFollows();
    void aScrolledViewKeepsItsLines();
    void wholeLinesSelectedAndCopied();
};

void TestTracePane::oldestLinesLeaveAtTheLimit()
{
    TraceLines lines(5);
    for (int n = 0; n < 8; ++n)
        addFrame(lines, n);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.newestSerial(), qint64(7));
    QCOMPARE(lines.oldestSerial(), qint64(3));
    QCOMPARE(lines.line(7), lineOf(7));
    QCOMPARE(lines.line(3), lineOf(3));
}

void TestTracePane::bytesBoundTheLinesHeld()
{
    // Two chunks' worth of bytes: full-size frames push out the oldest, never the newest.
    TraceLines lines(TraceLines::DefaultMaxLines, 2 * TraceLines::ChunkSize);
    QByteArray record = QByteArray::fromHex("0001") + QByteArray(1022, '\0');
    for (int n = 0; n < 5000; ++n) {
        record[2] = char(n >> 8);
        record[3] = char(n);
        lines.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
    }
    QVERIFY(lines.size() >= TraceLines::ChunkSize / 1024);
    QVERIFY(lines.size() < 5000);
    QVERIFY(lines.memoryBytes() <= 2 * TraceLines::ChunkSize + lines.size() * 32);
    QVERIFY(lines.line(lines.newestSerial()).startsWith("00:00:00-> Bus+ TxD=>0x13; 0x87; 0x00; "));
    const qint64 oldest = lines.oldestSerial();
    QVERIFY(lines.line(oldest).startsWith(
        QString::asprintf("00:00:00-> Bus+ TxD=>0x%02X; 0x%02X; ", int(oldest >> 8 & 0xFF), int(oldest & 0xFF))));
}

void TestTracePane::memoryStaysBoundedOverALongRun()
{
    TraceLines lines(1000);
    for (int n = 0; n < 300000; ++n)
        addFrame(lines, n);
    QCOMPARE(lines.size(), 1000);
    // The lines held fit in one chunk; at most the one before it waits to be freed.
    QVERIFY(lines.memoryBytes() <= 2 * TraceLines::ChunkSize + 1000 * 32);
    QCOMPARE(lines.line(lines.oldestSerial()), lineOf(299000));
}

void TestTracePane::textLinesAndClear()
{
    TraceLines lines;
    lines.addText("Файл трассировки <b>a</b>.log открыт.");
    addFrame(lines, 1);
    QCOMPARE(lines.line(0), QString("Файл трассировки <b>a</b>.log открыт."));
    QCOMPARE(lines.widest(), lines.line(0).size());
    lines.clear();
    QVERIFY(lines.isEmpty());
    QCOMPARE(lines.widest(), 0);
    addFrame(lines, 2);
    // Serial numbers go on across a clear.
    QCOMPARE(lines.newestSerial(), qint64(2));
    QCOMPARE(lines.line(2), lineOf(2));
}

void TestTracePane::newestOnTopAndTheViewFollows()
{
    TracePane pane;
    pane.resize(400, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 100; ++n)
        addFrame(pane, n);
    QTRY_VERIFY(pane.verticalScrollBar()->maximum() > 0);
    QCOMPARE(pane.firstVisibleRow(), 0);
    QCOMPARE(pane.lineAt(0), lineOf(99));
    QCOMPARE(pane.lineAt(99), lineOf(0));
    addFrame(pane, 100);
    QTest::qWait(3 * TracePane::RefreshMs);
    QCOMPARE(pane.firstVisibleRow(), 0);
    QCOMPARE(pane.lineAt(0), lineOf(100));
}

void TestTracePane::aScrolledViewKeepsItsLines()
{
    TracePane pane;
    pane.resize(400, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 100; ++n)
        addFrame(pane, n);
    QTRY_VERIFY(pane.verticalScrollBar()->maximum() > 20);
    pane.verticalScrollBar()->setValue(10);
    const QString reading = pane.lineAt(10);
    for (int n = 100; n < 105; ++n)
        addFrame(pane, n);
    QTRY_COMPARE(pane.firstVisibleRow(), 15);
    QCOMPARE(pane.lineAt(15), reading);
}

void TestTracePane::wholeLinesSelectedAndCopied()
{
    TracePane pane;
    pane.resize(400, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 10; ++n)
        addFrame(pane, n);
    QTest::qWait(3 * TracePane::RefreshMs);
    const int height = QFontMetrics(pane.font()).lineSpacing();
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(20, height + height / 2));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 3 * height + height / 2));
    QCOMPARE(pane.selectedText(), lineOf(8) + "\n" + lineOf(7) + "\n" + lineOf(6) + "\n");
    // The selection stays with its lines as new ones come on top.
    addFrame(pane, 10);
    QCOMPARE(pane.selectedText(), lineOf(8) + "\n" + lineOf(7) + "\n" + lineOf(6) + "\n");
    pane.selectAll();
    QCOMPARE(pane.selectedText(), pane.toPlainText());
    QCOMPARE(pane.toPlainText().count('\n'), 11);
}

QTEST_MAIN(TestTracePane)
#include "tst_tracepane.moc"
