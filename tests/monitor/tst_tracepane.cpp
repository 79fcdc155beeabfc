/*
 * Exercises the trace store TraceLines, the widget TracePane that shows its lines newest on top,
 * and TraceFilter, which picks lines by a channel mask and a byte sequence. The helpers build raw
 * records: a two-byte header whose second byte is the channel, as the Mixed table's comments show,
 * followed by payload bytes, and lineOf gives the text expected for them. Each test slot builds
 * its own panes; only the constant Mixed table is shared. Widget tests show the pane and wait for
 * it to be exposed before feeding frames, then wait a few RefreshMs periods or use QTRY so the
 * pane's deferred refresh has run before they check rows and scroll bars.
 */
#include "tracefilter.h"
#include "tracelines.h"
#include "tracepane.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds a channel 0 record (Bus+ RxD by the Mixed table) carrying n as two big-endian payload
// bytes, so n = 0x0102 gives 00 00 01 02. Only the low 16 bits of n survive the char conversions,
// so frame(0x10000) equals frame(0).
QByteArray frame(int n)
{
    QByteArray record = QByteArray::fromHex("0000");
    record.append(char(n >> 8));
    record.append(char(n));
    return record;
}

// Feeds the record straight to a store, with no widget involved.
void addFrame(TraceLines &lines, int n)
{
    const QByteArray record = frame(n);
    lines.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
}

// The pane overload of the same feed, used where the view must be checked too.
void addFrame(TracePane &pane, int n)
{
    const QByteArray record = frame(n);
    pane.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
}

// Expected text of frame(n) with the fixed 00:00:00 timestamp: high byte, then low byte, each as
// 0x%02X followed by "; ". So lineOf(0x1A2) ends in "RxD=>0x01; 0xA2; ". Masking with 0xFF matches
// frame's truncation for n past 0xFFFF.
QString lineOf(int n)
{
    return QString::asprintf("00:00:00-> Bus+ RxD=>0x%02X; 0x%02X; ", n >> 8 & 0xFF, n & 0xFF);
}

// Takes a whole record as hex, header included, for example "000001a0".
void addRecord(TracePane &pane, const char *hex)
{
    const QByteArray record = QByteArray::fromHex(hex);
    pane.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
}

// Lines of every kind the filter meets, oldest first; the tests name them by their letter.
const QList<QPair<QChar, const char *>> Mixed = {
    {'a', "000001a0"},   // Bus+ RxD 01 A0
    {'b', "000101a002"}, // Bus+ TxD 01 A0 02
    {'c', "0002a001"},   // Link RxD A0 01
    {'d', "00030001a0"}, // Link TxD 00 01 A0
    {'e', "000001"},     // Bus+ RxD 01
    {'f', "000105"},     // Bus+ TxD 05: "01 05" only across the channel number
    {'g', "000701a0"},   // an unknown channel
    {'h', nullptr},      // a notice of the window
};

// Feeds the table in order, so the pane ends with eight lines and 'h' the newest; a null hex entry
// becomes a text line instead of a frame.
void addMixed(TracePane &pane)
{
    for (const auto &[letter, hex] : Mixed) {
        if (hex)
            addRecord(pane, hex);
        else
            pane.addText("Файл трассировки x.log открыт.");
    }
}

// The shown lines, oldest first, each by the letter of its kind.
QString shownLetters(const TracePane &pane)
{
    // An unfiltered reference pane gives the exact text of each kind's line. Reversed, index i of
    // mixed holds the line of letter 'a' + i, because the pane lists newest first.
    TracePane all;
    addMixed(all);
    QStringList mixed = all.toPlainText().split('\n', Qt::SkipEmptyParts);
    std::reverse(mixed.begin(), mixed.end());
    QString letters;
    // Rows are walked from the bottom so the letters come out oldest first. A row found nowhere in
    // mixed gives indexOf -1 and so the character just before 'a'.
    for (int row = pane.shownCount() - 1; row >= 0; --row)
        letters += QChar(char16_t('a' + mixed.indexOf(pane.lineAt(row))));
    return letters;
}
} // namespace

// Each private slot is one Qt Test case, run in declaration order by QTEST_MAIN. A slot ending in
// _data supplies the rows for the slot of the same name without the suffix.
class TestTracePane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldestLinesLeaveAtTheLimit();
    void bytesBoundTheLinesHeld();
    void memoryStaysBoundedOverALongRun();
    void fullPaneSaysSoOnce();
    void textLinesAndClear();
    void newestOnTopAndTheViewFollows();
    void aScrolledViewKeepsItsLines();
    void wholeLinesSelectedAndCopied();
    void bytesAsTyped_data();
    void bytesAsTyped();
    void filterByChannelAndBytes_data();
    void filterByChannelAndBytes();
    void filterFollowsNewLinesAndKeepsThePlace();
    void pauseHoldsThePaneWhileLinesWait();
    void shownLinesWrittenOldestFirst();
    void longFrameLinesLookAsWhole();
    void scrollBarRepaintsOnlyWhenItLooksDifferent();
    void bothBarsStayStillWhileLinesCome();
};

// A store capped at five lines: serials start at 0, so eight frames leave serials 3 to 7. line()
// takes a serial, not a row.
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
    // Header 0001 (Bus+ TxD) plus 1022 zero bytes makes each frame 1024 bytes; payload bytes 2 and
    // 3 are overwritten with n on every pass.
    QByteArray record = QByteArray::fromHex("0001") + QByteArray(1022, '\0');
    for (int n = 0; n < 5000; ++n) {
        record[2] = char(n >> 8);
        record[3] = char(n);
        lines.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
    }
    // At least one chunk's worth of 1024-byte frames must stay held, yet the byte cap must have
    // pushed out some of the 5000.
    QVERIFY(lines.size() >= TraceLines::ChunkSize / 1024);
    QVERIFY(lines.size() < 5000);
    // Allows 32 bytes of bookkeeping per held line on top of the two chunks of text.
    QVERIFY(lines.memoryBytes() <= 2 * TraceLines::ChunkSize + lines.size() * 32);
    // The newest frame is 4999 = 0x1387, so its line starts 0x13; 0x87; followed by the first zero
    // byte.
    QVERIFY(lines.line(lines.newestSerial()).startsWith("00:00:00-> Bus+ TxD=>0x13; 0x87; 0x00; "));
    const qint64 oldest = lines.oldestSerial();
    // Serials and frame numbers both start at 0 here, so the oldest kept line must spell its own
    // serial in its first two payload bytes.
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
    // The oldest kept serial is 300000 - 1000 = 299000. frame and lineOf keep the same low 16 bits
    // of it, so the expected text still matches past 0xFFFF.
    QCOMPARE(lines.line(lines.oldestSerial()), lineOf(299000));
}

void TestTracePane::fullPaneSaysSoOnce()
{
    // The notice is a timestamp, "-> ", then the fixed message, and nothing else on the line.
    static const QRegularExpression notice("^\\d\\d:\\d\\d:\\d\\d-> окно заполнено, самые старые строки удаляются$");
    auto notices = [](const TracePane &pane) {
        return int(pane.toPlainText().split('\n', Qt::SkipEmptyParts).filter(notice).size());
    };
    // No parent and a cap of five lines.
    TracePane pane(nullptr, 5);
    for (int n = 0; n < 5; ++n)
        addFrame(pane, n);
    QCOMPARE(notices(pane), 0);
    // The first line to leave: the pane says so, as its newest line.
    addFrame(pane, 5);
    // The notice arrives with the sixth frame and sits at row 0, above that frame.
    QVERIFY2(notice.match(pane.lineAt(0)).hasMatch(), qPrintable(pane.lineAt(0)));
    QCOMPARE(pane.lineAt(1), lineOf(5));
    // The notice counts toward the cap, so the pane still holds only five lines.
    QCOMPARE(pane.lineCount(), 5);
    for (int n = 6; n < 20; ++n) {
        addFrame(pane, n);
        // Each later frame may push the notice out, but it is never added a second time.
        QVERIFY(notices(pane) <= 1);
    }
    // Fourteen more frames have pushed the notice itself out of the five lines, and it did not
    // return.
    QCOMPARE(notices(pane), 0);
    // Cleared, the pane fills again and says it again.
    pane.clear();
    for (int n = 0; n < 6; ++n)
        addFrame(pane, n);
    QCOMPARE(notices(pane), 1);
}

void TestTracePane::textLinesAndClear()
{
    TraceLines lines;
    // The text is stored as given, markup included, and takes serial 0.
    lines.addText("Файл трассировки <b>a</b>.log открыт.");
    addFrame(lines, 1);
    QCOMPARE(lines.line(0), QString("Файл трассировки <b>a</b>.log открыт."));
    // widest is the length of the longest held line, here the text line.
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
    // QTRY waits until enough rows exist for the view to scroll.
    QTRY_VERIFY(pane.verticalScrollBar()->maximum() > 0);
    // Rows count from the top: row 0 is the newest frame and row 99 the oldest.
    QCOMPARE(pane.firstVisibleRow(), 0);
    QCOMPARE(pane.lineAt(0), lineOf(99));
    QCOMPARE(pane.lineAt(99), lineOf(0));
    addFrame(pane, 100);
    QTest::qWait(3 * TracePane::RefreshMs);
    // At the top, the view follows new lines, so frame 100 becomes the visible row 0.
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
    // Scrolled away from the top, the view reads row 10, frame 89.
    pane.verticalScrollBar()->setValue(10);
    const QString reading = pane.lineAt(10);
    for (int n = 100; n < 105; ++n)
        addFrame(pane, n);
    // Five lines added on top push that line to row 15, and the view moves with it so the same
    // text stays in sight.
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
    // Clicks land in the middle of rows 1 and 3, one lineSpacing per row, selecting rows 1 to 3:
    // frames 8, 7 and 6.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(20, height + height / 2));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 3 * height + height / 2));
    // Selection covers whole lines, each ending with a newline, in row order.
    QCOMPARE(pane.selectedText(), lineOf(8) + "\n" + lineOf(7) + "\n" + lineOf(6) + "\n");
    // The selection stays with its lines as new ones come on top.
    addFrame(pane, 10);
    // Frame 10 shifts every row down by one, yet the selection keeps the same three lines.
    QCOMPARE(pane.selectedText(), lineOf(8) + "\n" + lineOf(7) + "\n" + lineOf(6) + "\n");
    pane.selectAll();
    QCOMPARE(pane.selectedText(), pane.toPlainText());
    // Eleven lines, each ending in a newline.
    QCOMPARE(pane.toPlainText().count('\n'), 11);
}

void TestTracePane::bytesAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    // Pairs may be split by spaces, commas or the "0x…; " form copied from a line. A lone digit
    // stands for one byte, and blank text is valid and yields no bytes. An odd run of digits, a
    // non-hex digit or a bare prefix is refused.
    QTest::newRow("spaced") << "01 A0" << true << QByteArray::fromHex("01a0");
    QTest::newRow("run of digits") << "01a0ff" << true << QByteArray::fromHex("01a0ff");
    QTest::newRow("copied from a line") << "0x01; 0xA0; " << true << QByteArray::fromHex("01a0");
    QTest::newRow("single digits") << "1 a" << true << QByteArray::fromHex("010a");
    QTest::newRow("commas") << "01,A0" << true << QByteArray::fromHex("01a0");
    QTest::newRow("empty") << "  " << true << QByteArray();
    QTest::newRow("not hex") << "0G" << false << QByteArray();
    QTest::newRow("odd run") << "123" << false << QByteArray();
    QTest::newRow("prefix alone") << "0x" << false << QByteArray();
}

void TestTracePane::bytesAsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    // The sentinel shows that a refused parse leaves the output untouched.
    QByteArray parsed = "untouched";
    QCOMPARE(TraceFilter::parseBytes(text, &parsed), valid);
    QCOMPARE(parsed, valid ? bytes : QByteArray("untouched"));
}

void TestTracePane::filterByChannelAndBytes_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no filter") << int(TraceFilter::AllChannels) << QByteArray() << "abcdefgh";
    // The mask has one bit per channel: 0x01 is channel 0, 0x0C channels 2 and 3. The unknown
    // channel 'g' and the notice 'h' pass every filter.
    QTest::newRow("Bus+ RxD") << 0x01 << QByteArray() << "aegh";
    QTest::newRow("Link") << 0x0C << QByteArray() << "cdgh";
    QTest::newRow("bytes 01 A0") << int(TraceFilter::AllChannels) << QByteArray::fromHex("01a0") << "abdgh";
    // Channel and bytes must both match, leaving only 'b'.
    QTest::newRow("Bus+ TxD and 01 A0") << 0x02 << QByteArray::fromHex("01a0") << "bgh";
    QTest::newRow("order counts") << int(TraceFilter::AllChannels) << QByteArray::fromHex("a001") << "cgh";
    // "01 05" appears in 'f' only across its channel byte and payload, so the bytes are sought in
    // the payload alone.
    QTest::newRow("never the channel number") << int(TraceFilter::AllChannels) << QByteArray::fromHex("0105") << "gh";
    // Five bytes are longer than any payload, so no frame can contain them.
    QTest::newRow("longer than any frame")
        << int(TraceFilter::AllChannels) << QByteArray::fromHex("0001a00203") << "gh";
}

void TestTracePane::filterByChannelAndBytes()
{
    QFETCH(int, channels);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // Set before the lines come and after they are held: both ways show the same.
    TracePane before;
    // Filtering before the lines arrive and after they are held must agree.
    before.setFilter(TraceFilter(quint8(channels), bytes));
    addMixed(before);
    TracePane after;
    addMixed(after);
    after.setFilter(TraceFilter(quint8(channels), bytes));
    QCOMPARE(shownLetters(before), shown);
    QCOMPARE(shownLetters(after), shown);
    // The filter hides lines but keeps all eight in the pane.
    QCOMPARE(after.lineCount(), int(Mixed.size()));
    // Taking the filter off shows everything again.
    after.setFilter(TraceFilter());
    QCOMPARE(shownLetters(after), QString("abcdefgh"));
}

void TestTracePane::filterFollowsNewLinesAndKeepsThePlace()
{
    TracePane pane;
    pane.resize(400, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 300; ++n)
        addFrame(pane, n);
    QTRY_VERIFY(pane.verticalScrollBar()->maximum() > 150);
    // Reading line 200 (row 99), then filtering to lines whose low byte is even.
    pane.verticalScrollBar()->setValue(99);
    QCOMPARE(pane.lineAt(99), lineOf(200));
    QSignalSpy counts(&pane, &TracePane::countsChanged);
    pane.setFilter(TraceFilter(TraceFilter::AllChannels, QByteArray::fromHex("00")));
    // A single setFilter emits countsChanged exactly once.
    QCOMPARE(counts.count(), 1);
    // Frames 0x0000..0x00FF carry 00 in their high byte; of 0x0100.. only those with a low byte 00.
    QCOMPARE(pane.shownCount(), 256 + 1);
    // The filtered view stays on the line it was reading.
    QCOMPARE(pane.lineAt(pane.firstVisibleRow()), lineOf(200));
    addFrame(pane, 0x0200);
    addFrame(pane, 0x0201);
    QTest::qWait(3 * TracePane::RefreshMs);
    // 0x0200 holds a 00 byte and joins the view; 0x0201 does not, so the count becomes 258.
    QCOMPARE(pane.shownCount(), 258);
    QCOMPARE(pane.lineAt(0), lineOf(0x0200));
    QCOMPARE(pane.lineAt(pane.firstVisibleRow()), lineOf(200));
    pane.selectAll();
    QCOMPARE(pane.selectedText(), pane.toPlainText());
    QCOMPARE(pane.toPlainText().count('\n'), 258);
}

void TestTracePane::pauseHoldsThePaneWhileLinesWait()
{
    TracePane pane;
    pane.resize(400, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 10; ++n)
        addFrame(pane, n);
    pane.setPaused(true);
    QVERIFY(pane.isPaused());
    const QString before = pane.toPlainText();
    for (int n = 10; n < 20; ++n)
        addFrame(pane, n);
    pane.addText("потеряно кадров=3");
    QTest::qWait(3 * TracePane::RefreshMs);
    // Paused, the pane still stores every line: 10 + 10 + 1 = 21.
    QCOMPARE(pane.lineCount(), 21);
    QCOMPARE(pane.toPlainText(), before);
    // The eleven lines added during the pause wait unshown.
    QCOMPARE(pane.waitingCount(), 11);
    // Lines that wait are counted through the filter, and the filter can change while paused.
    pane.setFilter(TraceFilter(TraceFilter::AllChannels, QByteArray::fromHex("0011")));
    // Only frame 0x0011 = 17 holds 00 11, and it arrived during the pause, so nothing shown
    // matches.
    QCOMPARE(pane.shownCount(), 0);
    // Frame 17 and the text line wait, since text lines pass every filter.
    QCOMPARE(pane.waitingCount(), 2);
    pane.setFilter(TraceFilter());
    // With the filter removed, the frozen view is exactly as before.
    QCOMPARE(pane.toPlainText(), before);

    // Resuming brings in the waiting lines and returns the view to the top, with the text line
    // newest.
    pane.setPaused(false);
    QCOMPARE(pane.waitingCount(), 0);
    QCOMPARE(pane.firstVisibleRow(), 0);
    QStringList expected = {"потеряно кадров=3"};
    for (int n = 19; n >= 0; --n)
        expected << lineOf(n);
    QCOMPARE(pane.toPlainText(), expected.join('\n') + '\n');
}

void TestTracePane::shownLinesWrittenOldestFirst()
{
    TracePane pane;
    for (int n = 0; n < 5; ++n)
        addFrame(pane, n);
    pane.setFilter(TraceFilter(TraceFilter::AllChannels, QByteArray::fromHex("0001")));
    const auto shown = [&pane] {
        QByteArray written;
        // writeShown hands the output to the callback piece by piece and returns whether every
        // piece was accepted.
        const bool whole = pane.writeShown([&written](QByteArrayView piece) {
            written.append(piece);
            return true;
        });
        return whole ? written : QByteArray("refused");
    };
    // Shown lines are written oldest first, one per newline; filtered-out lines are not written.
    QCOMPARE(shown(), (lineOf(1) + "\n").toUtf8());
    pane.setFilter(TraceFilter());
    pane.setPaused(true);
    addFrame(pane, 5);
    // Frame 5 waits behind the pause, so only the shown frames 0 to 4 are written.
    QCOMPARE(shown(),
             (lineOf(0) + "\n" + lineOf(1) + "\n" + lineOf(2) + "\n" + lineOf(3) + "\n" + lineOf(4) + "\n").toUtf8());
}

namespace {
// A frame of many bytes: its line runs far past a narrow pane.
QByteArray longRecord(int n)
{
    // Channel 2 (Link RxD) with 80 payload bytes counting up from n; char conversion wraps them
    // past 0xFF.
    QByteArray record = QByteArray::fromHex("0002");
    for (int i = 0; i < 80; ++i)
        record.append(char(n + i));
    return record;
}

struct PaintCount : QObject
{
    int paints = 0;
    // Counts paint events reaching the watched widget and returns false, so painting still
    // happens.
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

void TestTracePane::longFrameLinesLookAsWhole()
{
    // The same lines once as frames and once as plain text, which is always drawn whole.
    TracePane frames;
    TracePane texts;
    for (TracePane *pane : {&frames, &texts}) {
        pane->resize(260, 160);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane));
    }
    for (int n = 0; n < 20; ++n) {
        const QByteArray record = longRecord(n);
        frames.addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
        // The text pane gets the exact text of the frame just added, read back from the store by
        // its newest serial.
        texts.addText(frames.lines().line(frames.lines().newestSerial()));
    }
    QTest::qWait(3 * TracePane::RefreshMs);
    QCOMPARE(frames.lineAt(0).size(), texts.lineAt(0).size());
    for (const int left : {0, 37, 200}) {
        frames.horizontalScrollBar()->setValue(left);
        texts.horizontalScrollBar()->setValue(left);
        // Checks the horizontal range really reaches each offset, so the image comparison happens
        // at that scroll position.
        QCOMPARE(frames.horizontalScrollBar()->value(), left);
        QCOMPARE(frames.viewport()->grab().toImage(), texts.viewport()->grab().toImage());
    }
}

void TestTracePane::scrollBarRepaintsOnlyWhenItLooksDifferent()
{
    TracePane pane;
    pane.resize(400, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 5000; ++n)
        addFrame(pane, n);
    QTest::qWait(3 * TracePane::RefreshMs);
    QScrollBar *bar = pane.verticalScrollBar();
    // Painting now clears any pending paint, so later counts come only from new lines.
    bar->repaint();
    PaintCount count;
    bar->installEventFilter(&count);
    // At the top, with the slider at its smallest: more lines leave the bar as it was.
    const int maximum = bar->maximum();
    for (int n = 0; n < 200; ++n) {
        addFrame(pane, n);
        // A short wait between frames lets refreshes run one at a time.
        QTest::qWait(1);
    }
    QTest::qWait(3 * TracePane::RefreshMs);
    QVERIFY(bar->maximum() > maximum);
    // The range grew, but the slider, already at its smallest size at the top, looked the same, so
    // no repaint happened.
    QCOMPARE(count.paints, 0);
    // A slider that moves is drawn where it went.
    bar->setValue(bar->maximum());
    QTRY_VERIFY(count.paints > 0);
    // The vertical bar counts rows: its value equals the first visible row.
    QCOMPARE(pane.firstVisibleRow(), bar->maximum());
}

void TestTracePane::bothBarsStayStillWhileLinesCome()
{
    // Lines wider than the pane: both bars are shown, as in a trace window of ordinary size.
    QWidget window;
    // A child of the window, so both bars are laid out as they are in an ordinary window.
    auto *pane = new TracePane(&window);
    pane->setGeometry(10, 10, 300, 200);
    window.resize(320, 220);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int n = 0; n < 2000; ++n) {
        const QByteArray record = longRecord(n);
        pane->addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
    }
    QTest::qWait(3 * TracePane::RefreshMs);
    QVERIFY(pane->horizontalScrollBar()->isVisible());
    QVERIFY(pane->verticalScrollBar()->isVisible());
    PaintCount vertical;
    PaintCount horizontal;
    pane->verticalScrollBar()->installEventFilter(&vertical);
    pane->horizontalScrollBar()->installEventFilter(&horizontal);
    const int maximum = pane->verticalScrollBar()->maximum();
    for (int n = 0; n < 10; ++n) {
        for (int i = 0; i < 50; ++i) {
            const QByteArray record = longRecord(i);
            pane->addFrame(0, reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
        }
        QTest::qWait(TracePane::RefreshMs);
    }
    QTest::qWait(3 * TracePane::RefreshMs);
    // The 500 new lines raise the maximum by exactly 500, one step per row.
    QCOMPARE(pane->verticalScrollBar()->maximum(), maximum + 500);
    QCOMPARE(pane->firstVisibleRow(), 0);
    QCOMPARE(vertical.paints, 0);
    QCOMPARE(horizontal.paints, 0);

    // Scrolled down, the view keeps its lines and the slider is drawn where it went.
    pane->verticalScrollBar()->setValue(100);
    QTRY_VERIFY(vertical.paints > 0);
    pane->addText(QStringLiteral("new"));
    // One text line on top pushes the scrolled view down by one row, and the maximum by one.
    QTRY_COMPARE(pane->firstVisibleRow(), 101);
    QCOMPARE(pane->verticalScrollBar()->maximum(), maximum + 501);
}

QTEST_MAIN(TestTracePane)
#include "tst_tracepane.moc"
