/*
 * A double spin box that sends its value only when editing finishes, not on each keystroke. It
 * lets an out-of-range number be typed and clamps that number to the range when the text is fixed
 * up. typedNumber strips the prefix and suffix and parses the rest in the box's locale for both
 * checks.
 */
#include "cdoublespinbox.h"

CDoubleSpinBox::CDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

std::optional<double> CDoubleSpinBox::typedNumber(const QString &input) const
{
    QStringView text(input);
    if (text.startsWith(prefix()))
        text = text.mid(prefix().size());
    if (text.endsWith(suffix()))
        text.chop(suffix().size());
    bool ok = false;
    const double number = locale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional(number) : std::nullopt;
}

QValidator::State CDoubleSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A number beyond the range is still being typed; fixup brings it to the range. Too many decimals
    // stay refused.
    const std::optional<double> number = typedNumber(input);
    // The base validator calls an out-of-range number Invalid. For range 0..10, typing 15 is kept
    // as Intermediate here.
    return number && (*number < minimum() || *number > maximum()) ? QValidator::Intermediate : state;
}

void CDoubleSpinBox::fixup(QString &input) const
{
    QDoubleSpinBox::fixup(input);
    const std::optional<double> number = typedNumber(input);
    // For range 0..10, an input of 15 becomes the text for 10, with the prefix and suffix added
    // back.
    if (number && (*number < minimum() || *number > maximum()))
        input = prefix() + textFromValue(qBound(minimum(), *number, maximum())) + suffix();
}
