#include "clogedit.h"

CLogEdit::CLogEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
}

QSize CLogEdit::sizeHint() const
{
    return QSize(width(), 80);
}

void CLogEdit::prependLine(const QString &line)
{
    moveCursor(QTextCursor::Start);
    QTextCursor cursor = textCursor();
    cursor.insertText(line);
    // A paragraph break, so every message is a line of its own.
    cursor.insertBlock();
}
