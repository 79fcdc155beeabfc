#pragma once

#include "blockeditor.h"
#include "editorframe.h"
#include "signalselector.h"

#include <QWidget>
#include <memory>

namespace Ui {
class OutputClass;
}

// One audio output of the codec: how much of each radio's receiver and microphone signal is mixed
// into it, and its output amplifier. The block is five codec register writes; the live test sends
// each word that changed.
class WOutput : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the output's five words; index: the output 0..5.
    WOutput(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
            QWidget *parent = nullptr);
    ~WOutput() override;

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
    void Dial1(int step) { selector.showAttenuation(0, step); }
    void Dial2(int step) { selector.showAttenuation(1, step); }
    void Dial3(int step) { selector.showAttenuation(2, step); }
    void Dial4(int step) { selector.showAttenuation(3, step); }
    void DialAmp(int gain) { selector.dialAmp(gain); }
    void SpinAmp(int gain) { selector.spinAmp(gain); }

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;

    std::unique_ptr<Ui::OutputClass> ui;
    EditorFrame frame;
    SignalSelector selector;
    quint8 *const block;
    const quint8 index;
    const bool lt;
};
