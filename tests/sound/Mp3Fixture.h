// MP3 files for the sound tests and benchmarks: signals made here, written as WAV files and
// encoded by the lame program (192 kbit/s, with the information frame that lets a decoder drop
// the encoder's delay) into a fresh temporary folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tavoTest {

constexpr int FIXTURE_RATE = 44100;

// One channel of sound at FIXTURE_RATE, -1 to 1.
using Signal = std::vector<float>;

inline Signal tone(double hz, double seconds, double amplitude)
{
    Signal signal(static_cast<std::size_t>(std::lround(seconds * FIXTURE_RATE)));
    for (std::size_t n = 0; n < signal.size(); ++n)
        signal[n] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * n / FIXTURE_RATE));
    return signal;
}

// A sine whose frequency rises linearly from `fromHz` to `toHz`: no stretch of it repeats, so a
// piece of it shows where it was taken from.
inline Signal sweep(double fromHz, double toHz, double seconds, double amplitude)
{
    Signal signal(static_cast<std::size_t>(std::lround(seconds * FIXTURE_RATE)));
    const double rise = (toHz - fromHz) / seconds;
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double t = static_cast<double>(n) / FIXTURE_RATE;
        signal[n] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * (fromHz * t + 0.5 * rise * t * t)));
    }
    return signal;
}

inline Signal joined(std::vector<Signal> parts)
{
    Signal signal;
    for (const Signal& part : parts)
        signal.insert(signal.end(), part.begin(), part.end());
    return signal;
}

// The 16-bit value of a sample, as written to the WAV file.
inline std::int16_t sampleValue(float sample)
{
    return static_cast<std::int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, sample)) * 32767.0));
}

// A new empty folder under /tmp; "" when none could be made.
inline std::string makeFixtureFolder()
{
    char pattern[] = "/tmp/tavo-sound-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

// Writes `signal` as an MP3 file at `path`, the same sound on both sides (or one side when
// `mono`). False when the WAV could not be written or lame failed.
inline bool writeMp3(const std::string& path, const Signal& signal, bool mono = false)
{
    const int channels = mono ? 1 : 2;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(signal.size() * channels * 2);
    const std::string wavPath = path + ".wav";
    std::FILE* wav = std::fopen(wavPath.c_str(), "wb");
    if (!wav)
        return false;
    auto put32 = [wav](std::uint32_t value) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        std::fwrite(bytes, 1, 4, wav);
    };
    auto put16 = [wav](std::uint16_t value) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
        std::fwrite(bytes, 1, 2, wav);
    };
    std::fputs("RIFF", wav);
    put32(36 + dataBytes);
    std::fputs("WAVEfmt ", wav);
    put32(16);
    put16(1);  // integer PCM
    put16(static_cast<std::uint16_t>(channels));
    put32(FIXTURE_RATE);
    put32(static_cast<std::uint32_t>(FIXTURE_RATE * channels * 2));
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    std::fputs("data", wav);
    put32(dataBytes);
    for (float sample : signal)
        for (int channel = 0; channel < channels; ++channel)
            put16(static_cast<std::uint16_t>(sampleValue(sample)));
    const bool written = std::ferror(wav) == 0;
    if (std::fclose(wav) != 0 || !written)
        return false;

    const std::string command = "lame --quiet -b 192 '" + wavPath + "' '" + path + "' 2>/dev/null";
    const bool encoded = std::system(command.c_str()) == 0;
    std::remove(wavPath.c_str());
    return encoded;
}

// The MP3 frames of the file `bytes` (MPEG-1 layer III, as lame writes it), each as its first byte
// and its size, in order; empty when a frame's header is not understood.
inline std::vector<std::pair<std::size_t, std::size_t>> mp3Frames(const std::vector<unsigned char>& bytes)
{
    static const int kbits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    std::vector<std::pair<std::size_t, std::size_t>> frames;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const int bitrate = kbits[bytes[at + 2] >> 4] * 1000;
        const int rate = rates[(bytes[at + 2] >> 2) & 3];
        if (bytes[at] != 0xFF || (bytes[at + 1] & 0xFE) != 0xFA || bitrate == 0 || rate == 0)
            return {};
        const std::size_t size = static_cast<std::size_t>(144 * bitrate / rate + ((bytes[at + 2] >> 1) & 1));
        frames.emplace_back(at, std::min(size, bytes.size() - at));
        at += size;
    }
    return frames;
}

inline std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char block[65536];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

// Writes a long MP3 file at `path` cheaply: the lame-made file at `source` `times` over, either
// whole (as files joined one after another: the information frame at the start tells of the first
// copy only) or its MP3 frames but the first (the information frame), so that the file has none
// and its length is its frames'; then `tail` as it is. Each copy holds `*period` frames of sound
// (0 when the source's frames are not understood). False when it could not be written.
inline bool writeRepeatedMp3(const std::string& path, const std::string& source, int times, bool whole,
                             const std::vector<unsigned char>& tail, std::int64_t* period)
{
    const std::vector<unsigned char> bytes = fileBytes(source);
    const auto frames = mp3Frames(bytes);
    const std::size_t first = whole ? 0 : 1;
    *period = frames.size() <= first ? 0 : static_cast<std::int64_t>(frames.size() - first) * 1152;
    if (*period == 0)
        return false;
    const std::vector<unsigned char> copy(bytes.begin() + static_cast<std::ptrdiff_t>(frames[first].first), bytes.end());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    for (int n = 0; n < times; ++n)
        std::fwrite(copy.data(), 1, copy.size(), file);
    if (!tail.empty())  // an empty vector's data() may be null, which fwrite does not take
        std::fwrite(tail.data(), 1, tail.size(), file);
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace tavoTest
