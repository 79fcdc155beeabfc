#include "closerequest.h"

#include <QWidget>
#include <QtTest>

namespace {
enum class Elsewhere { Cancels, RefusedWhileRunning };

const QString Title = "Задачи - Прочитать";
} // namespace

Q_DECLARE_METATYPE(Elsewhere)

// A window follows a job that runs until the step "end"; its other steps are "button" and "button keep"
// (its own button or timer) and "close box" (any close from elsewhere). What the window and the request
// do is written down in order: the window's cancel, each request to the main window, each close.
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
        const auto row = [](const char *name, Elsewhere elsewhere, const QStringList &steps,
                            const QStringList &expected) { QTest::newRow(name) << elsewhere << steps << expected; };

        row("cancel: button with keep", cancels, {"end", "button keep"}, {"cancel", "asks keep"});
        row("cancel: button without keep", cancels, {"button"}, {"cancel", "asks drop"});
        row("cancel: close box while running", cancels, {"close box"}, {"cancel", "asks drop", "closed"});
        row("cancel: close box after the job", cancels, {"end", "close box"}, {"cancel", "asks drop", "closed"});
        // The main window closes the window it was asked about: the job is let go of again, nobody asked.
        row("cancel: button, then closed", cancels, {"end", "button keep", "close box"},
            {"cancel", "asks keep", "cancel", "closed"});
        row("cancel: button twice", cancels, {"button", "button keep"}, {"cancel", "asks drop", "cancel"});
        row("cancel: close box twice", cancels, {"close box", "close box"},
            {"cancel", "asks drop", "closed", "cancel", "closed"});
        row("cancel: close box, then button", cancels, {"close box", "button keep"},
            {"cancel", "asks drop", "closed", "cancel"});

        row("refuse: button while running", refuses, {"button"}, {"asks drop"});
        row("refuse: button with keep after the job", refuses, {"end", "button keep"}, {"asks keep"});
        row("refuse: close box while running", refuses, {"close box", "close box"}, {"refused", "refused"});
        row("refuse: close box after the job asks nothing", refuses, {"close box", "end", "close box"},
            {"refused", "closed"});
        row("refuse: button while running, then closed", refuses, {"close box", "button", "close box"},
            {"refused", "asks drop", "closed"});
        row("refuse: button twice", refuses, {"button", "end", "button keep"}, {"asks drop"});
    }

    void closes()
    {
        QFETCH(Elsewhere, elsewhere);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);

        QWidget window;
        window.setWindowTitle(Title);
        QStringList happened;
        bool running = true;
        CloseRequest *closing = elsewhere == Elsewhere::Cancels
                                    ? CloseRequest::cancelling(&window, [&] { happened << "cancel"; })
                                    : CloseRequest::refusedWhileRunning(&window, [&] { return running; });
        QStringList names;
        connect(closing, &CloseRequest::asks, this, [&](const QString &name, bool keep) {
            names << name;
            happened << (keep ? "asks keep" : "asks drop");
        });

        for (const QString &step : steps) {
            if (step == "end")
                running = false;
            else if (step == "close box")
                happened << (window.close() ? "closed" : "refused");
            else
                closing->request(step == "button keep");
        }
        QCOMPARE(happened, expected);
        for (const QString &name : names)
            QCOMPARE(name, Title);
    }
};

QTEST_MAIN(TestCloseRequest)
#include "tst_closerequest.moc"
