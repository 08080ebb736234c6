// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/audiotrace.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <numbers>

// Turns a height into a frequency, the frequency into a short block of PCM samples, and plays that
// block on the default audio output. The sink is made once, in the constructor, and stays null
// without a usable device, in which case playing does nothing. While a tone sounds, the sink reads
// pcm_ through buffer_, so both may be replaced only once the sink is stopped.
double Tone::pitch(double y, double yMin, double yMax) {
    const double middle = std::sqrt(kLowest * kHighest);
    if (!std::isfinite(y) || !std::isfinite(yMin) || !std::isfinite(yMax) || !(yMax > yMin))
        return middle;
    const double t = std::clamp((y - yMin) / (yMax - yMin), 0.0, 1.0);
    // Halfway up, t = 0.5 gives 220 · 4^0.5 = 440, the same value as middle.
    return kLowest * std::pow(kHighest / kLowest, t);
}

std::vector<std::int16_t> Tone::samples(double frequency, int milliseconds, int sampleRate) {
    // 22050 · 90 / 1000 = 1984.5 rounds to 1985 samples; a negative duration gives none.
    const int count =
        std::max(0, static_cast<int>(std::lround(double(sampleRate) * milliseconds / 1000)));
    // At most half the tone, so the two fades never overlap. With fewer than two samples it is 0,
    // and neither branch below divides by it.
    const int fade = std::min(count / 2, sampleRate / 200); // 5 ms
    constexpr double amplitude = 0.4 * 32767;
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        double gain = 1;
        if (k < fade)
            gain = double(k) / fade;
        else if (k >= count - fade)
            gain = double(count - 1 - k) / fade;
        const double phase = 2 * std::numbers::pi * frequency * k / sampleRate;
        out[static_cast<std::size_t>(k)] =
            static_cast<std::int16_t>(std::lround(amplitude * gain * std::sin(phase)));
    }
    return out;
}

const QString AudioTrace::kNoDevice =
    QStringLiteral("Traccia sonora non disponibile: nessuna uscita audio.");

AudioTrace::AudioTrace(QObject *parent) : QObject(parent) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(Tone::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // play() hands over samples in exactly this layout, unconverted, so a device that refuses it
    // counts as none.
    if (!device.isFormatSupported(format))
        return;
    sink_ = std::make_unique<QAudioSink>(device, format);
}

AudioTrace::~AudioTrace() {
    // Members are destroyed in reverse order, pcm_ and buffer_ before sink_, so reading must end
    // first.
    if (sink_)
        sink_->stop();
}

bool AudioTrace::available() const {
    return sink_ != nullptr;
}

void AudioTrace::play(double frequency) {
    if (!sink_)
        return;
    // Must come before pcm_ and buffer_ change, since the sink may still be reading them.
    sink_->stop();
    const std::vector<std::int16_t> tone = Tone::samples(frequency);
    pcm_ = QByteArray(reinterpret_cast<const char *>(tone.data()),
                      static_cast<qsizetype>(tone.size() * sizeof(std::int16_t)));
    buffer_ = std::make_unique<QBuffer>(&pcm_);
    buffer_->open(QIODevice::ReadOnly);
    sink_->start(buffer_.get());
}
