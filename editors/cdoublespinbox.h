#pragma once

#include <QDoubleSpinBox>
#include <optional>

// The editors' spin box for values with decimals: a typed number counts once it is complete (Enter,
// or the box loses focus), not at every keystroke, so that "7.5" is not turned into "7.0" by a dial
// coupled to the box after its first digit. A typed number beyond the range becomes the nearest end
// instead of the keystroke being refused.
class CDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CDoubleSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    // The typed number without prefix and suffix; nothing when it is not a number.
    std::optional<double> typedNumber(const QString &input) const;
};
