// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QAudioSink;
class QBuffer;

// The audio trace of the plot: as the curve is walked, each point sounds a short tone whose
// pitch rises with the point's height, so that the shape can be heard.
namespace Tone {

constexpr int kSampleRate = 22050;
constexpr int kMilliseconds = 90;
constexpr double kLowest = 220, kHighest = 880; // two octaves, y from its lowest to its highest

// The pitch for height y of a curve whose points lie between yMin and yMax: kLowest at yMin,
// kHighest at yMax, equal steps of pitch for equal steps of height; the middle one when the
// curve has no height or a value is not finite.
double pitch(double y, double yMin, double yMax);

// A tone as mono signed 16-bit samples at kSampleRate: a sine of the frequency, faded in and out
// over its first and last few milliseconds so that it starts and ends without a click.
std::vector<std::int16_t> samples(double frequency, int milliseconds = kMilliseconds,
                                  int sampleRate = kSampleRate);

} // namespace Tone

// Plays the tones on the system's default sound output, if there is one.
class AudioTrace : public QObject {
public:
    explicit AudioTrace(QObject *parent = nullptr);
    ~AudioTrace() override;

    // Whether a sound output was found; what to tell the user when it was not.
    bool available() const;
    static const QString kNoDevice;

    // Starts the tone at once, cutting short the one that sounds.
    void play(double frequency);

private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> buffer_;
    QByteArray pcm_;
};
