#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

class QComboBox;

namespace Ui {
class RadioClass;
}

// One radio interface: the kind of radio attached and, by kind and model, the GM radio's volume control
// (T-530LT) or the connector pins of a simple radio (T-530NT). Its test button switches itself off again:
// nothing of this block is sent live.
class WRadio : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the interface's record in the working copy; index: 0 or 1.
    WRadio(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
           QWidget *parent = nullptr);
    ~WRadio() override;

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
    void Type(int type);
    void GmVolDial(int value);
    void GmVolSpin(int value);
    void GmVolMode(int mode);
    void SmRadLvlEn_0(int function);
    void SmRadLvlEn_1(int function);
    void SmRadLvlEn_2(int function);
    void SmAccLvlEn_0(int function);
    void SmAccLvlEn_1(int function);
    void SmAccLvlEn_2(int function);

private:
    // The three pins of the interface's connector page.
    struct Pins
    {
        QComboBox *function[3];
        QComboBox *level[3];
    };

    void load() override;
    bool store() override;
    void defaults() override;

    Pins pins() const;

    std::unique_ptr<Ui::RadioClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const quint8 index;
    const bool lt;
};
