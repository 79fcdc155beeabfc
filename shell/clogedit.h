#pragma once

#include <QPlainTextEdit>

// The read-only log pane: newest line at the top.
class CLogEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CLogEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Puts one finished line above all earlier ones.
    void prependLine(const QString &line);
};
