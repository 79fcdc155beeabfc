/*
 * Builds a complete mono 16-bit PCM WAV image in memory and saves it through CheckedSave. bytes()
 * writes the 44-byte RIFF header, with sizes taken from the capped sample count. It then appends
 * each sample, converted by pcm() and stored little-endian.
 */
#include "wavwriter.h"

#include "checkedsave.h"

#include <QtEndian>
#include <algorithm>

namespace {
void put32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void put16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}
} // namespace

qint16 WavWriter::pcm(qint32 sample)
{
    // Adding 0x8000 before the shift rounds to nearest, and 64-bit arithmetic keeps the sum from
    // overflowing. 0x7FFFFFFF gives 32768, held at 32767; -0x80000000 gives -32768.
    return qint16(std::min<qint64>((qint64(sample) + 0x8000) >> 16, 32767));
}

QByteArray WavWriter::bytes(const QList<qint32> &samples, int sampleRate)
{
    constexpr int BlockAlign = Channels * BitsPerSample / 8;
    // Samples past MaxSamples are left out, so every size field fits in 32 bits.
    const qint64 count = std::min<qint64>(samples.size(), MaxSamples);
    const quint32 dataSize = quint32(count * BlockAlign);
    QByteArray bytes;
    bytes.reserve(HeaderSize + qsizetype(dataSize));
    bytes.append("RIFF");
    // The RIFF size counts everything after its first eight bytes: 36 header bytes plus the data.
    put32(bytes, quint32(HeaderSize - 8) + dataSize);
    bytes.append("WAVE");
    bytes.append("fmt ");
    // 16 is the length of the fmt chunk body that follows.
    put32(bytes, 16);
    // Integer PCM.
    put16(bytes, 1);
    put16(bytes, Channels);
    put32(bytes, quint32(sampleRate));
    // Byte rate: at 48000 Hz and two bytes a sample, 96000.
    put32(bytes, quint32(sampleRate * BlockAlign));
    put16(bytes, BlockAlign);
    put16(bytes, BitsPerSample);
    bytes.append("data");
    put32(bytes, dataSize);
    for (qint64 i = 0; i < count; ++i)
        put16(bytes, quint16(pcm(samples[qsizetype(i)])));
    return bytes;
}

bool WavWriter::save(const QString &path, const QList<qint32> &samples, int sampleRate)
{
    CheckedSave file(path);
    // Each step runs only when the one before succeeded.
    return file.open() && file.write(bytes(samples, sampleRate)) && file.commit();
}
