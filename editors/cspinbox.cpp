/*
 * Integer spin box whose typed text counts only on Enter or focus loss. validate lets a whole
 * number beyond the range stand as Intermediate, and fixup then replaces it with the nearest end.
 * Both read the number through typedNumber.
 */
#include "cspinbox.h"

CSpinBox::CSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
}

std::optional<qlonglong> CSpinBox::typedNumber(const QString &input) const
{
    QStringView text(input);
    if (text.startsWith(prefix()))
        text = text.mid(prefix().size());
    if (text.endsWith(suffix()))
        text.chop(suffix().size());
    bool ok = false;
    const qlonglong number = locale().toLongLong(text.trimmed(), &ok);
    return ok ? std::optional(number) : std::nullopt;
}

QValidator::State CSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A number beyond the range is still being typed; fixup brings it to the range.
    const std::optional<qlonglong> number = typedNumber(input);
    // With a range of 0..100, a typed "250" is Intermediate here, and fixup later turns it into
    // "100".
    return number && (*number < minimum() || *number > maximum()) ? QValidator::Intermediate : state;
}

void CSpinBox::fixup(QString &input) const
{
    QSpinBox::fixup(input);
    const std::optional<qlonglong> number = typedNumber(input);
    if (number && (*number < minimum() || *number > maximum()))
        input = prefix() + textFromValue(int(qBound(qlonglong(minimum()), *number, qlonglong(maximum())))) + suffix();
}
