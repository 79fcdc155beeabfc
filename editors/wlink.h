#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

class Prompts;
class QLineEdit;

namespace Ui {
class LinkClass;
}

// One IP channel: the controller's own address, mask, gateway and port, the remote controller's
// address and port, the IP header fields and the counters and timers of the link protocol. It has no
// live test. Saving refuses an address whose first field is above its limit.
class WLink : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the channel's record in the working copy; index: 0..7;
    // prompts shows the refusal of an address.
    WLink(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, Prompts &prompts,
          QWidget *parent = nullptr);
    ~WLink() override;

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
    void ChkEn(bool on);
    // N0, N2, K, the acknowledgement request, T0 and T2 change nothing else in the window.
    void SpinN0(int) {}
    void SpinN1(int value);
    void SpinN2(int) {}
    void SpinN3(int value);
    void SpinK(int) {}
    void ChkAck(bool) {}
    void SpinT0(double) {}
    void SpinT1(double value);
    void SpinT2(double) {}
    void SpinT3(double value);
    void ChkTmr(bool on);

private:
    // One address line edit and where it goes.
    struct Address
    {
        QLineEdit *edit;
        int word;
        int limit;
    };

    void load() override;
    bool store() override;
    void defaults() override;

    void showAddress(QLineEdit *edit, int word);
    // Writes the address into its two words. False when it is refused (the user has been told): a field
    // above its limit in an address the user can change. One the user cannot change is written only when
    // it is valid, else kept as stored.
    bool storeAddress(const Address &address);
    void refuse(QLineEdit *edit, int field, int limit);
    void showLoss();

    std::unique_ptr<Ui::LinkClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const quint8 index;
    const bool lt;
    Prompts &prompts;
    QString t1Fixed;
};
