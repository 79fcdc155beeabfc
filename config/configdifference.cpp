/*
 * Formats one difference as a single line: group, label, then old and new text.
 */
#include "configdifference.h"

QString ConfigDifference::line() const
{
    return QStringLiteral("%1 · %2: %3 → %4").arg(block, field, oldText, newText);
}
