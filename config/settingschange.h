#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SettingField;
struct TDev;

// Settings given as text (a command line's KEY=VALUE, an imported file's lines) checked and written into
// an image in the description's order, so that a setting another depends on (a radio interface's type,
// T1 for T2) is settled first, whatever order they were given in.
class SettingsChange
{
public:
    struct Assignment
    {
        QString key;
        QString value;
        // 1-based line of the file it came from; 0 on the command line.
        int line = 0;
    };
    struct Refusal
    {
        int line = 0;
        QString text;
        // "line 12: ..." for a file's line, the text alone otherwise.
        QString message() const;
    };
    struct Changed
    {
        QString key;
        QString before;
        QString after;
    };
    enum class Mode {
        // A value equal to the one shown changes nothing; the controller's identity is never changed.
        Set,
        // Every value is written, the identity too: the image is being built from its settings.
        Import,
    };

    SettingsChange(QList<Assignment> assignments, Mode mode);

    // Checks every assignment against its field in dev as the earlier ones leave it; writes them all, or
    // none when any is refused. What changed, in the description's order.
    bool apply(TDev &dev);
    const QList<Refusal> &refusals() const { return refused; }
    const QList<Changed> &changes() const { return changed; }

    // The refusal of a key that no field of the image's model has: unknown, or the other model's.
    static QString unknownKey(const QString &key, quint16 model);

private:
    void refuse(const Assignment &assignment, const QString &text);
    // The value's refusal, or nothing when it was written (or, to set, is what is shown already).
    void write(TDev &dev, const SettingField &field, const Assignment &assignment);

    QList<Assignment> given;
    Mode mode;
    QList<Refusal> refused;
    QList<Changed> changed;
};
