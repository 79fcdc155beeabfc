#pragma once

#include "configdifference.h"
#include "tdev.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class CloseRequest;

namespace Ui {
class ConfigCompareClass;
}

class TThread;

// Lists the settings in which the open configuration differs from another one, a file's or the connected
// controller's: the group as the device tree names it, the window's label (the key as its tool tip), both
// values in the window's unit, and the tree item whose window edits it. A double click on a row asks for
// that window (openItem); the open configuration itself is never changed.
class ConfigCompare : public QWidget
{
    Q_OBJECT

public:
    // The window name of the tree item that edits a difference; empty when no item does.
    using Locator = std::function<QString(const ConfigDifference &)>;

    // Against a file's image, otherName heading its column. current is the open image (not owned); it is
    // compared again on "Обновить", after editors have kept their changes.
    ConfigCompare(const TDev *current, const TDev &other, const QString &otherName, Locator locator,
                  QWidget *parent = nullptr);
    // Against the controller's configuration, read through thread now and again on "Обновить".
    ConfigCompare(const TDev *current, TThread *thread, bool connected, Locator locator, QWidget *parent = nullptr);
    ~ConfigCompare() override;

    const QList<ConfigDifference> &differences() const { return shown; }
    // Wide enough for every column at its content's width.
    QSize sizeHint() const override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);
    void openItem(QString name);

public Q_SLOTS:
    void Quit();
    void Refresh();
    void Conn(bool on);
    void Open(int row);

private:
    ConfigCompare(const TDev *current, TThread *thread, const QString &otherName, Locator locator, QWidget *parent);
    void readController();
    void readDone(TDev *dev);
    void readFailed(const QString &text);
    void stopReading();
    void fill();
    void measureColumns();
    // Rows that came after the window was shown (a controller's read): it grows until every column
    // shows whole, as far as the area around it lets it.
    void widenToColumns();

    std::unique_ptr<Ui::ConfigCompareClass> ui;
    const TDev *const current;
    TThread *const thread;
    const Locator locator;
    TDev other{};
    bool haveOther = false;
    bool connected = false;
    bool reading = false;
    // A close that did not come through Quit() is a cancel: it lets go of a read on its way.
    CloseRequest *const closing;
    QList<ConfigDifference> shown;
    // The columns' widths at their contents, together.
    int columnsWidth = 0;
};
