#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Monitor samples as a WAV file a player takes: mono, 16-bit PCM, at the
// channel's sample rate. A sample's 32 bits come down to 16 by its high half,
// rounded and held at the extremes, so full scale stays full scale.
class WavWriter
{
public:
    static constexpr int HeaderSize = 44;
    static constexpr int Channels = 1;
    static constexpr int BitsPerSample = 16;
    // The file's sizes are 32-bit: no more samples fit.
    static constexpr qint64 MaxSamples = (0xFFFFFFFFLL - (HeaderSize - 8)) / (BitsPerSample / 8);

    static qint16 pcm(qint32 sample);
    // The whole file: header, then the samples little-endian.
    static QByteArray bytes(const QList<qint32> &samples, int sampleRate);
    // Writes the file whole or not at all (a file already there stays as it was); false when it could not.
    static bool save(const QString &path, const QList<qint32> &samples, int sampleRate);
};
