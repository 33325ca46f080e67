// MP3 decoding with libmpg123, reading the file from memory through the decoder's replaceable
// reader. The seek index comes from a scan of every frame header, so seeks land on the exact
// sample; the decoder's default of four frames decoded before a seek target primes its state
// (bit reservoir, overlap, filter bank), so the sound after a seek is identical to a decode from
// the start (for a mono file, up to a step of rounding in a few samples).
#include "platform/audio/SoundDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <mpg123.h>  // MP3 decoding

#include "platform/Files.h"

namespace tavoFramework {
namespace sound {

namespace {

const char* const TOO_LONG = "longer than an hour";
constexpr int BYTES_PER_FRAME = 2 * sizeof(std::int16_t);

std::uint32_t bigEndian(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// True when the file's first frame carries an info frame (Xing, Info or VBRI) whose count of
// frames the file cannot hold: every frame takes at least four bytes. The decoder spends time in
// proportion to that count (seconds for a billion), so such an info frame is not believed.
bool infoFrameOverstates(const std::vector<unsigned char>& file)
{
    std::size_t at = 0;
    if (file.size() >= 10 && std::memcmp(file.data(), "ID3", 3) == 0)  // a tag first: its size is syncsafe
        at = 10 + (static_cast<std::size_t>(file[6] & 0x7F) << 21 | static_cast<std::size_t>(file[7] & 0x7F) << 14 |
                   static_cast<std::size_t>(file[8] & 0x7F) << 7 | static_cast<std::size_t>(file[9] & 0x7F));
    const std::size_t searchEnd = std::min(file.size(), at + 4096);
    while (at + 1 < searchEnd && !(file[at] == 0xFF && (file[at + 1] & 0xE0) == 0xE0))
        ++at;
    const std::size_t end = std::min(file.size(), at + 200);  // the info frame sits within the first frame's start
    for (std::size_t i = at + 4; i + 12 <= end; ++i) {
        std::uint32_t frames = 0;
        if (std::memcmp(&file[i], "Xing", 4) == 0 || std::memcmp(&file[i], "Info", 4) == 0) {
            if ((bigEndian(&file[i + 4]) & 1) == 0)
                return false;  // no count of frames
            frames = bigEndian(&file[i + 8]);
        } else if (std::memcmp(&file[i], "VBRI", 4) == 0 && i + 18 <= end) {
            frames = bigEndian(&file[i + 14]);
        } else {
            continue;
        }
        return frames > file.size() / 4;
    }
    return false;
}

}  // namespace

struct Mp3Reader::Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;

    static mpg123_ssize_t read(void* self, void* out, std::size_t bytes)
    {
        Source& source = *static_cast<Source*>(self);
        const std::size_t count = std::min(bytes, source.size - source.at);
        if (count > 0)
            std::memcpy(out, source.data + source.at, count);
        source.at += count;
        return static_cast<mpg123_ssize_t>(count);
    }

    static off_t seek(void* self, off_t offset, int whence)
    {
        Source& source = *static_cast<Source*>(self);
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(source.at)
                                                                        : static_cast<off_t>(source.size);
        const off_t to = base + offset;
        if (to < 0 || to > static_cast<off_t>(source.size))
            return -1;
        source.at = static_cast<std::size_t>(to);
        return to;
    }
};

Mp3Reader::Mp3Reader(const std::vector<unsigned char>& file, bool seeks) : source(new Source{file.data(), file.size()})
{
    mpg123_init();  // needed by older libraries, harmless on newer ones
    handle = mpg123_new(nullptr, nullptr);
    if (!handle) {
        why = "the decoder could not be created";
        return;
    }
    // Gapless decoding drops the encoder's delay and padding, so sample positions are exact.
    // Allowing only one output format makes the decoder mix mono to both sides and resample.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    if (infoFrameOverstates(file))
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0.0);
    mpg123_format_none(handle);
    if (mpg123_format(handle, SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(handle, Source::read, Source::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, source.get()) != MPG123_OK || (seeks && mpg123_scan(handle) != MPG123_OK)) {
        why = mpg123_strerror(handle);
        return;
    }
    frames = std::max<std::int64_t>(static_cast<std::int64_t>(mpg123_length(handle)), 0);
    opened = true;
}

Mp3Reader::~Mp3Reader()
{
    if (handle) {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
}

bool Mp3Reader::moveTo(std::int64_t first)
{
    // A seek that lands before the frame goes on by decoding up to it. One that cannot be made,
    // lands past the frame, or from where the decode does not reach the frame (in a file whose
    // index does not lead where its sound is) starts over from the start.
    std::int16_t skipped[2 * 1152];
    for (const std::int64_t target : {first, std::int64_t{0}}) {
        const off_t at = mpg123_seek(handle, static_cast<off_t>(target), SEEK_SET);
        if (at < 0 || at > first)
            continue;
        next = at;
        int idle = 0;  // reads in a row that gave nothing (the encoder's delay gives a few)
        while (next < first) {
            const std::int64_t step = std::min<std::int64_t>(first - next, 1152);
            std::size_t bytes = 0;
            const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(skipped),
                                           static_cast<std::size_t>(step) * BYTES_PER_FRAME, &bytes);
            next += static_cast<std::int64_t>(bytes / BYTES_PER_FRAME);
            idle = bytes == 0 ? idle + 1 : 0;
            if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || idle > 64)
                break;
        }
        if (next == first)
            return true;
    }
    next = -1;  // unknown: the next read seeks
    return false;
}

std::int64_t Mp3Reader::read(std::int64_t first, std::int16_t* out, std::int64_t count)
{
    if (!opened || count <= 0)
        return 0;
    why.clear();
    if (first != next && !moveTo(first))
        return 0;
    std::int64_t written = 0;
    int idle = 0;
    while (written < count) {
        std::size_t bytes = 0;
        const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(out + 2 * written),
                                       static_cast<std::size_t>(count - written) * BYTES_PER_FRAME, &bytes);
        written += static_cast<std::int64_t>(bytes / BYTES_PER_FRAME);
        idle = bytes == 0 ? idle + 1 : 0;
        if (result == MPG123_DONE || idle > 64)
            break;
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            if (rate != SAMPLE_RATE || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
                why = "no decodable format";
                break;
            }
            continue;
        }
        if (result != MPG123_OK) {
            why = mpg123_strerror(handle);
            break;
        }
    }
    next += written;
    return written;
}

bool readMp3File(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem)
{
    bytes.clear();
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = errno ? std::strerror(errno) : "it cannot be opened";
        return false;
    }
    // Room for the whole file at once where its size can be told.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= MAX_MP3_FILE_BYTES)
            bytes.reserve(static_cast<std::size_t>(size));
        std::rewind(file);
    }
    const platform::ReadEnd end = platform::readRest(file, bytes, static_cast<std::size_t>(MAX_MP3_FILE_BYTES));
    std::fclose(file);
    if (end != platform::ReadEnd::Whole) {
        problem = end == platform::ReadEnd::ReadError ? "it cannot be read" : "larger than an hour of music";
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    return true;
}

std::int64_t decodeMp3Frames(const std::vector<unsigned char>& file,
                             const std::function<void(const std::int16_t*, std::int64_t)>& take, std::string& problem)
{
    problem.clear();
    Mp3Reader reader(file, false);  // from the start on: no index needed
    if (!reader.problem().empty()) {
        problem = reader.problem();
        return 0;
    }
    constexpr std::int64_t pieceFrames = 16 * 1024;
    std::vector<std::int16_t> piece(2 * pieceFrames);
    std::int64_t decoded = 0;
    for (;;) {
        const std::int64_t count = reader.read(decoded, piece.data(), pieceFrames);
        if (decoded + count > MAX_STREAM_FRAMES) {
            problem = TOO_LONG;
            return 0;
        }
        if (count > 0)
            take(piece.data(), count);
        decoded += count;
        if (count < pieceFrames)
            break;
    }
    problem = reader.problem();
    if (decoded == 0 && problem.empty())
        problem = "no MP3 audio in it";
    return decoded;
}

Mp3Survey surveyMp3(const std::vector<unsigned char>& file,
                    const std::function<void(const std::int16_t*, std::int64_t)>& take)
{
    Mp3Survey survey;
    survey.reader = std::make_unique<Mp3Reader>(file);
    Mp3Reader& reader = *survey.reader;
    const std::int64_t length = reader.length();

    // Short pieces of the sound, spread over the file, kept as the decode passes them.
    constexpr int probes = 8;
    constexpr std::int64_t probeFrames = 64;
    struct Probe {
        std::int64_t first = 0;
        std::vector<std::int16_t> sound;
    };
    std::vector<Probe> kept;
    if (length > probeFrames) {
        for (int k = 0; k < probes; ++k) {
            std::int64_t first = (length - probeFrames) * k / (probes - 1);
            if (k % 2 == 1)
                first = std::min(first + 577, length - probeFrames);  // off the edges of MP3 frames
            kept.push_back({first, {}});
        }
    }
    std::int64_t seen = 0;
    survey.frames = decodeMp3Frames(
        file,
        [&](const std::int16_t* piece, std::int64_t count) {
            for (Probe& probe : kept) {
                const std::int64_t from = std::max(probe.first + static_cast<std::int64_t>(probe.sound.size() / 2), seen);
                const std::int64_t to = std::min(probe.first + probeFrames, seen + count);
                if (from < to)
                    probe.sound.insert(probe.sound.end(), piece + 2 * (from - seen), piece + 2 * (to - seen));
            }
            seen += count;
            take(piece, count);
        },
        survey.problem);

    if (!survey.problem.empty() || !reader.problem().empty() || survey.frames == 0 || length != survey.frames)
        return survey;
    // Read back in an order that seeks both ways. A mono file's sound after a seek may differ from
    // the decode by one step in a few samples; anything more means the index cannot be trusted.
    std::vector<std::int16_t> piece(2 * probeFrames);
    for (int n = 0; n < static_cast<int>(kept.size()); ++n) {
        const Probe& probe = kept[static_cast<std::size_t>((n * 5 + 3) % static_cast<int>(kept.size()))];
        if (reader.read(probe.first, piece.data(), probeFrames) != probeFrames ||
            !std::equal(piece.begin(), piece.end(), probe.sound.begin(), probe.sound.end(),
                        [](int read, int decoded) { return std::abs(read - decoded) <= 1; }))
            return survey;
    }
    survey.decodesAsItPlays = true;
    return survey;
}

DecodedAudio decodeMp3(const std::string& path)
{
    DecodedAudio audio;
    std::vector<unsigned char> file;
    if (!readMp3File(path, file, audio.problem))
        return audio;
    // The headers' estimate of the length, so that the frames are mostly held without growing
    // the buffer (which needs twice the memory for a moment).
    {
        const Mp3Reader sizing(file, false);
        if (sizing.length() > 0 && sizing.length() <= MAX_STREAM_FRAMES)
            audio.samples.reserve(static_cast<std::size_t>(sizing.length()) * 2);
    }
    const std::int64_t frames = decodeMp3Frames(
        file, [&](const std::int16_t* piece, std::int64_t count) { audio.samples.insert(audio.samples.end(), piece, piece + 2 * count); },
        audio.problem);
    if (frames == 0) {
        audio.samples.clear();
        audio.samples.shrink_to_fit();
    }
    return audio;
}

}  // namespace sound
}  // namespace tavoFramework
