#pragma once

#include <QSpinBox>
#include <optional>

// The editors' spin box. A typed number counts once it is complete (Enter, or the box loses focus),
// not at every keystroke: an editor that couples the box to a dial or snaps it to a step would
// otherwise rewrite the half-typed number. A typed number beyond the range becomes the nearest end
// instead of the keystroke being refused.
class CSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    // The typed number without prefix and suffix; nothing when it is not a whole number.
    std::optional<qlonglong> typedNumber(const QString &input) const;
};
