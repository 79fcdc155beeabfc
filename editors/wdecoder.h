#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

namespace Ui {
class DecoderClass;
}

// The receive (jitter) buffer of one IP channel's decoder: fixed or adaptive, and its length in
// 20 ms steps. Its live test sends the whole block on the decoder's channel.
class WDecoder : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // block: the decoder's three words in the working copy; index: the decoder 0..7.
    WDecoder(TThread *thread, quint8 *block, quint8 index, quint8 level, bool connected, QWidget *parent = nullptr);
    ~WDecoder() override;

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
    void ModeSet(int mode);
    void FixTime(int ms);
    void AdjTime(int ms);

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;

    std::unique_ptr<Ui::DecoderClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const quint8 index;
};
