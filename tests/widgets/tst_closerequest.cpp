/*
 * Checks how a CloseRequest behaves when a window is closed, in both of its modes, using a table
 * of rows. Each row replays a list of steps against a plain QWidget and compares the log of events
 * with the expected list. The cancelling mode runs its own cancel callback. The
 * refusedWhileRunning mode asks a running predicate instead. Both modes read the same keep lambda,
 * which reports whether the job ended with success. Every asks signal must carry the window title.
 */
#include "closerequest.h"

#include <QWidget>
#include <QtTest>

namespace {
// Chooses which CloseRequest factory builds the request under test.
enum class Elsewhere { Cancels, RefusedWhileRunning };

const QString Title = "Задачи - Прочитать";
} // namespace

// Lets QTest::addColumn and QFETCH carry Elsewhere values through the row table.
Q_DECLARE_METATYPE(Elsewhere)

// A window follows a job that runs until the step "end" (a failure) or "end ok" (its outcome is kept); its
// other steps are "button" (its own button or timer) and "close box" (any close from elsewhere). What the window and
// the request do is written down in order: the window's cancel, each request to the main window, each close.
class TestCloseRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closes_data()
    {
        QTest::addColumn<Elsewhere>("elsewhere");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        const Elsewhere cancels = Elsewhere::Cancels;
        const Elsewhere refuses = Elsewhere::RefusedWhileRunning;
        // Adds a named row holding the mode, the steps and the expected log, in the column order
        // declared above.
        const auto row = [](const char *name, Elsewhere elsewhere, const QStringList &steps,
                            const QStringList &expected) { QTest::newRow(name) << elsewhere << steps << expected; };

        row("cancel: button while running", cancels, {"button"}, {"cancel", "asks drop"});
        row("cancel: button after success", cancels, {"end ok", "button"}, {"cancel", "asks keep"});
        row("cancel: close box while running", cancels, {"close box"}, {"cancel", "asks drop", "closed"});
        row("cancel: close box after success is still a cancel", cancels, {"end ok", "close box"},
            {"cancel", "asks drop", "closed"});
        row("cancel: close box after a failure", cancels, {"end", "close box"}, {"cancel", "asks drop", "closed"});
        // The main window closes the window it was asked about: the job is let go of again, nobody asked.
        row("cancel: button, then closed", cancels, {"end ok", "button", "close box"},
            {"cancel", "asks keep", "cancel", "closed"});
        row("cancel: button twice", cancels, {"button", "end ok", "button"}, {"cancel", "asks drop", "cancel"});
        row("cancel: close box twice", cancels, {"close box", "close box"},
            {"cancel", "asks drop", "closed", "cancel", "closed"});
        row("cancel: close box, then button", cancels, {"close box", "end ok", "button"},
            {"cancel", "asks drop", "closed", "cancel"});

        row("refuse: button while running", refuses, {"button"}, {"asks drop"});
        row("refuse: button after success", refuses, {"end ok", "button"}, {"asks keep"});
        // While the job runs, the refusing mode ignores the close box: nothing is asked and the
        // window stays open, even on a second try.
        row("refuse: close box while running", refuses, {"close box", "close box"}, {"refused", "refused"});
        row("refuse: close box after success asks as the button", refuses, {"close box", "end ok", "close box"},
            {"refused", "asks keep", "closed"});
        row("refuse: close box after a failure", refuses, {"end", "close box"}, {"asks drop", "closed"});
        row("refuse: button while running, then closed", refuses, {"close box", "button", "close box"},
            {"refused", "asks drop", "closed"});
        // Only the first button asks; the second button leaves no entry at all.
        row("refuse: button twice", refuses, {"button", "end ok", "button"}, {"asks drop"});
    }

    void closes()
    {
        QFETCH(Elsewhere, elsewhere);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);

        QWidget window;
        window.setWindowTitle(Title);
        QStringList happened;
        // Captured by reference, so the "end" steps change what the predicates return on later
        // steps.
        bool running = true;
        bool succeeded = false;
        const auto keep = [&] { return succeeded; };
        // In refusing mode no cancel callback logs anything, so its expected lists never contain
        // "cancel".
        CloseRequest *closing = elsewhere == Elsewhere::Cancels ? CloseRequest::cancelling(
                                                                      &window, [&] { happened << "cancel"; }, keep)
                                                                : CloseRequest::refusedWhileRunning(
                                                                      &window, [&] { return running; }, keep);
        QStringList names;
        // Names are gathered separately and checked against Title once the steps are done.
        connect(closing, &CloseRequest::asks, this, [&](const QString &name, bool keep) {
            names << name;
            happened << (keep ? "asks keep" : "asks drop");
        });

        for (const QString &step : steps) {
            // Both "end" and "end ok" stop the job. Only "end ok" makes keep return true. For
            // example, {"end ok", "button"} in cancelling mode logs "cancel", "asks keep".
            if (step.startsWith("end")) {
                running = false;
                succeeded = step == "end ok";
            } else if (step == "close box") {
                // QWidget::close returns false when the close event was ignored, which is logged
                // as "refused".
                happened << (window.close() ? "closed" : "refused");
            } else {
                // Any other step counts as the window's own button or timer.
                closing->request();
            }
        }
        QCOMPARE(happened, expected);
        for (const QString &name : names)
            QCOMPARE(name, Title);
    }
};

QTEST_MAIN(TestCloseRequest)
#include "tst_closerequest.moc"
