#pragma once

#include "blockeditor.h"
#include "codecregisters.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

namespace Ui {
class InputClass;
}

// One analogue input of the audio codec: the two input lines and their attenuation, the fixed gain
// amplifier or the automatic gain control with its level, gain, times and noise gate. The block is
// nine codec register writes (register number high, value low), so the live test sends exactly the
// words that changed.
class WInput : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    static constexpr int Words = CodecRegisters::InputWords;

    // model: the image's model word; block: the input's nine words; index: the input 0..1.
    WInput(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
           QWidget *parent = nullptr);
    ~WInput() override;

    // The codec register of each block word for an input; empty for an input that does not exist.
    static QList<quint8> registers(int index);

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
    void DialL1(int code);
    void DialL2(int code);
    void SpinL1(double db);
    void SpinL2(double db);
    void ChkAmp(bool on);
    void ChkPga(bool on);
    void ChkAgc(bool on);
    void DialGain(int code);
    void SpinGain(double db);
    void DialAgcLvl(int code);
    void SpinAgcLvl(double db);
    void DialAgcGain(int code);
    void SpinAgcGain(double db);
    void DialAttack(int code);
    void DialDecay(int code);
    void DialNoiseLvl(int code);
    void DialSignalDet(int code);
    void DialNoiseDet(int code);

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;
    // Enables the amplifier's parts for the state of "Усилитель" and the gain mode.
    void applyAmpRules();

    std::unique_ptr<Ui::InputClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const quint8 index;
    const bool lt;
};
