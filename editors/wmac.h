#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

class QLineEdit;

namespace Ui {
class MacClass;
}

// Six Ethernet MAC registers of two words each, in hexadecimal. Nothing of this block is sent live.
class WMac : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the twelve MAC words in the working copy.
    WMac(TThread *thread, const quint8 *model, quint8 *block, quint8 level, bool connected, QWidget *parent = nullptr);
    ~WMac() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit() { frame.quit(); }
    void Save() { frame.save(); }
    void Default() { frame.setDefaults(); }
    void Conn(bool connected) { frame.conn(connected); }
    void Test(bool on) { frame.test(on); }
    void TestSet(int id) { frame.testSet(id); }
    void TestStt() { frame.testStt(); }

private:
    void load() override;
    bool store() override;
    void defaults() override;

    // Word i of the block: register i / 2, column i % 2.
    QLineEdit *line(int i) const;

    std::unique_ptr<Ui::MacClass> ui;
    EditorFrame frame;
    quint8 *const block;
};
