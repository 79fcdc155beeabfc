#pragma once

#include "blockeditor.h"
#include "editorframe.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QSignalMapper;

namespace Ui {
class MuxClass;
}

// Which radio interface, audio line and GPIO group each IP channel carries: the last four words of the
// eight IP channel records, one column of check boxes per channel. Of each pair (radio 1 or 2, ...) at
// most one is checked.
class WMux : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    // model: the image's model word; block: the first of the eight IP channel records.
    WMux(const quint8 *model, quint8 *block, quint8 level, QWidget *parent = nullptr);
    ~WMux() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit() { frame.quit(); }
    void Save() { frame.save(); }
    void Default() { frame.setDefaults(); }
    // id = kind * 256 + unit * 16 + channel (kind 0 radio, 1 audio, 2 GPIO; unit 0 or 1).
    void ChSet(int id);

private:
    void load() override;
    bool store() override;
    void defaults() override;

    QCheckBox *box(int kind, int unit, int channel) const;

    std::unique_ptr<Ui::MuxClass> ui;
    EditorFrame frame;
    quint8 *const block;
    const bool lt;
    QSignalMapper *const chMapper;
};
