#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

class QLineEdit;

namespace Ui {
class PhyClass;
}

// The start-up registers of the Ethernet physical layer. "Режимы" turns the common options into register
// bits in the block at once; at service levels 4 and 10 "Дополнительно" shows all sixteen registers in
// hexadecimal. Register i is word 2i + 1 of the block; the first word of each slot is never touched.
// "Тест" stores the block and sends it to the controller once.
class WPhy : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the 64-byte PHY block in the working copy.
    WPhy(TThread *thread, const quint8 *model, quint8 *block, quint8 level, bool connected, QWidget *parent = nullptr);
    ~WPhy() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit() { frame.quit(); }
    void Save() { frame.save(); }
    void Default() { frame.setDefaults(); }
    void Conn(bool connected) { frame.conn(connected); }
    void Test() { frame.testOnce(); }
    void ChkMDI(bool on);
    void ModeMDI(bool on);
    void ChkAN(bool on);
    void ModeAN(int id);
    void ModePBO(int index);

private:
    void load() override;
    bool store() override;
    void defaults() override;
    void liveWrite(TThread &thread, quint32 pending) override;

    quint16 reg(int i) const;
    void setReg(int i, quint16 value);
    void setBits(int i, quint16 mask, bool on);
    bool autoMdi() const;
    bool manualMdi() const;
    bool autoNegotiation() const;
    int linkMode() const;
    // The widgets from the block, without running the option slots.
    void refresh();
    QLineEdit *line(int i) const;

    std::unique_ptr<Ui::PhyClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const bool lt;
};
