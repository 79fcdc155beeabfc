#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

namespace Ui {
class EncoderClass;
}

// One radio interface's voice encoder: operating mode, voice activity handling, noise suppressor,
// coding rate, audio packet duration and, at the service levels that may change them, the VAD and
// ANC gains. The controller takes no live write for this block, so its test mode sends nothing.
class WEncoder : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    WEncoder(TThread *thread, quint8 *block, quint8 level, bool connected, QWidget *parent = nullptr);
    ~WEncoder() override;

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

    std::unique_ptr<Ui::EncoderClass> ui;
    EditorFrame frame;
    quint8 *const block;
};
