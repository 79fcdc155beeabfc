#pragma once

#include "blockeditor.h"
#include "editorframe.h"
#include "signalselector.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class RecordClass;
}

// The recorder output: its signal levels (the level block it shares with output selector 4) and which
// radio control lines switch each radio's microphone and receiver signals to the recorder (the
// selector block). The live test sends whichever of the two blocks changed, levels first.
class WRecord : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    static constexpr int SelectorWords = 3;

    // selector: the three selector words; levels: the five level words.
    WRecord(TThread *thread, const quint8 *model, quint8 *selector, quint8 *levels, quint8 level, bool connected,
            QWidget *parent = nullptr);
    ~WRecord() override;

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
    void Dial1(int step) { signalLevels.showAttenuation(0, step); }
    void Dial2(int step) { signalLevels.showAttenuation(1, step); }
    void Dial3(int step) { signalLevels.showAttenuation(2, step); }
    void Dial4(int step) { signalLevels.showAttenuation(3, step); }
    void DialAmp(int gain) { signalLevels.dialAmp(gain); }
    void SpinAmp(int gain) { signalLevels.spinAmp(gain); }

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;

    // The check boxes of one radio, in the order of their bits in its selector word.
    std::array<QCheckBox *, 3> controls(int radio) const;

    std::unique_ptr<Ui::RecordClass> ui;
    EditorFrame frame;
    SignalSelector signalLevels;
    quint8 *const selector;
    quint8 *const levels;
    const bool lt;
};
