#pragma once

#include "blockeditor.h"
#include "codecregisters.h"
#include "editorframe.h"

#include <QWidget>
#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class CodecClass;
}

// The register writes with which the controller sets up its audio codec at start-up: twenty codec
// registers, eighteen of them shown as two hexadecimal digits. No test button and no connection.
class WCodec : public QWidget, private BlockEditor
{
    Q_OBJECT

public:
    static constexpr int Words = CodecRegisters::CodecWords;
    // Words 0 and 1 (registers 0x00 and 0x01) are kept but not shown.
    static constexpr int FirstShown = 2;

    WCodec(quint8 *block, quint8 level, QWidget *parent = nullptr);
    ~WCodec() override;

    static const std::array<quint8, Words> &registers();
    static std::array<quint8, Words> defaultValues();

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit() { frame.quit(); }
    void Save() { frame.save(); }
    void Default() { frame.setDefaults(); }

private:
    void load() override;
    bool store() override;
    void defaults() override;

    // The line edit of each shown word, from word 2 on.
    std::array<QLineEdit *, Words - FirstShown> fields() const;

    std::unique_ptr<Ui::CodecClass> ui;
    EditorFrame frame;
    quint8 *const block;
};
