#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

namespace Ui {
class AmpClass;
}

// The loudspeaker amplifier: its gain code and its modulation (sigma-delta or pulse-width). The live
// test sends each changed setting as one byte, the gain before the modulation.
class WAmp : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    static constexpr quint16 SigmaDelta = 0xD600;
    static constexpr quint16 PulseWidth = 0xD500;

    WAmp(TThread *thread, quint8 *block, quint8 level, bool connected, QWidget *parent = nullptr);
    ~WAmp() override;

    // The gain of a code 0..63 in dB as the window shows it.
    static QString gainText(int code);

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
    void setGain(int code);

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;

    std::unique_ptr<Ui::AmpClass> ui;
    EditorFrame frame;
    quint8 *const block;
};
