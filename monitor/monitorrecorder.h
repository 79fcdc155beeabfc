#pragma once

#include <QList>
#include <QObject>

class TMon;
class TThread;

// Records a number of samples of one monitor channel through the worker:
// switches the channel on, takes every block the worker hands over, and
// switches the channel off as soon as it has them all. Blocks that went
// missing on the way are not bridged silently: each gap is kept with its
// place in the recording.
class MonitorRecorder : public QObject
{
    Q_OBJECT

public:
    struct Gap
    {
        // Samples recorded before the gap.
        qint64 at;
        // Samples missing there.
        qint64 samples;

        friend bool operator==(const Gap &, const Gap &) = default;
    };

    MonitorRecorder(TThread &thread, quint16 channel, int wanted, QObject *parent = nullptr);
    // Switches the channel off if it is still on.
    ~MonitorRecorder() override;

    void start();
    // Switches the channel off, whether or not all samples came.
    void stop();
    bool isOn() const { return on; }
    const QList<qint32> &samples() const { return taken; }
    const QList<Gap> &gaps() const { return missing; }
    qint64 lostSamples() const;

Q_SIGNALS:
    // All samples are in and the channel's switch-off is queued.
    void complete();

private:
    void take(TMon *mon);

    TThread &thread;
    const quint16 channel;
    const int wanted;
    QList<qint32> taken;
    QList<Gap> missing;
    bool on = false;
};
