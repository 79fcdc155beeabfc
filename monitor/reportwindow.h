#pragma once

#include "reporttext.h"
#include "treport.h"

#include <QHash>
#include <QWidget>

class LampRow;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class RunControl;
class TThread;

// What the three statistics windows share: start and stop of their block's reporting (through
// their RunControl), reset, and drawing each report they are sent. The worker polls the block
// only while the window runs; the window reads the report under one permit of its gate and shows
// the figures the report decodes to.
class ReportWindow : public QWidget
{
    Q_OBJECT

public:
    ~ReportWindow() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit();
    void Default();
    void Test(bool on);
    void Conn(bool on);
    void SetData(TReport *report);

protected:
    // The thread is not owned and must outlive the window.
    ReportWindow(QWidget *parent, TThread *thread, ReportKind kind, quint8 index);

    // Wires the form's buttons and finds the widgets that show figures, once the form is set up.
    void attach(QPushButton *test, QPushButton *reset, QPushButton *close, bool connected);

private:
    void draw(const ReportText::Figures &figures);

    TThread *const thread;
    const ReportKind kind;
    const quint8 index;
    QPushButton *bTest = nullptr;
    RunControl *runControl = nullptr;
    QHash<QString, QLabel *> labels;
    QHash<QString, QProgressBar *> bars;
    QHash<QString, LampRow *> lamps;
    QStackedWidget *pages = nullptr;
};
