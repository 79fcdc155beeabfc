#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

namespace Ui {
class GpioClass;
}

// One GPIO port: off, input or output, and how often it is polled. On the T-530LT port 0 can only be an
// input and port 1 only an output. Nothing of this block is sent live.
class WGpio : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the port's two words in the working copy; index: 0 or 1.
    WGpio(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
          QWidget *parent = nullptr);
    ~WGpio() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit() { frame.quit(); }
    void Save() { frame.save(); }
    void Default() { frame.setDefaults(); }
    void Test(bool on) { frame.test(on); }
    void TestSet(int id) { frame.testSet(id); }
    void TestStt() { frame.testStt(); }
    void Conn(bool connected) { frame.conn(connected); }

private:
    void load() override;
    bool store() override;
    void defaults() override;

    std::unique_ptr<Ui::GpioClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const quint8 index;
    const bool lt;
};
