// MP3 decoding with libmpg123, reading the file from disk at the decoder's own offsets through
// its replaceable reader. The seek index comes from a scan of every frame header, so seeks land on
// the exact sample; the decoder's default of four frames decoded before a seek target primes its state
// (bit reservoir, overlap, filter bank), so the sound after a seek is identical to a decode from
// the start (for a mono file, up to a step of rounding in a few samples).
#include "platform/audio/SoundDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <fcntl.h>   // posix_fadvise
#include <mpg123.h>  // MP3 decoding
#include <unistd.h>  // pread, close

#include "platform/FileRead.h"

namespace tavoFramework {
namespace sound {

namespace {

const char* const TOO_LONG_TO_PLAY = "longer than a play position can reach (24 days)";
constexpr int BYTES_PER_FRAME = 2 * sizeof(std::int16_t);

std::uint32_t bigEndian(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// What the info frame (Xing, Info or VBRI) at the start of a file's first frame states.
struct InfoFrame {
    std::int64_t frames = -1;  // MP3 frames; -1: no count (or no info frame)
    std::int64_t bytes = -1;   // bytes from the first frame on; -1: not stated
    std::int64_t start = 0;    // where the first frame begins in the file
};

InfoFrame infoFrameOf(const Mp3File& file)
{
    InfoFrame info;
    unsigned char head[4096 + 200];
    std::int64_t at = 0;
    std::size_t got = file.read(0, head, 10);
    if (got == 10 && std::memcmp(head, "ID3", 3) == 0)  // a tag first: its size is syncsafe
        at = 10 + (static_cast<std::int64_t>(head[6] & 0x7F) << 21 | static_cast<std::int64_t>(head[7] & 0x7F) << 14 |
                   static_cast<std::int64_t>(head[8] & 0x7F) << 7 | static_cast<std::int64_t>(head[9] & 0x7F));
    got = file.read(at, head, sizeof head);
    std::size_t sync = 0;
    const std::size_t searchEnd = std::min<std::size_t>(got, 4096);
    while (sync + 1 < searchEnd && !(head[sync] == 0xFF && (head[sync + 1] & 0xE0) == 0xE0))
        ++sync;
    info.start = at + static_cast<std::int64_t>(sync);
    const std::size_t end = std::min(got, sync + 200);  // the info frame sits within the first frame's start
    for (std::size_t i = sync + 4; i + 16 <= end; ++i) {
        if (std::memcmp(&head[i], "Xing", 4) == 0 || std::memcmp(&head[i], "Info", 4) == 0) {
            const std::uint32_t flags = bigEndian(&head[i + 4]);
            if (flags & 1)
                info.frames = bigEndian(&head[i + 8]);
            if (flags & 2)
                info.bytes = bigEndian(&head[flags & 1 ? i + 12 : i + 8]);
            break;
        }
        if (std::memcmp(&head[i], "VBRI", 4) == 0 && i + 18 <= end) {
            info.bytes = bigEndian(&head[i + 10]);
            info.frames = bigEndian(&head[i + 14]);
            break;
        }
    }
    return info;
}

}  // namespace

std::unique_ptr<Mp3File> Mp3File::open(const std::string& path, std::string& error)
{
    int descriptor = -1;
    std::size_t size = 0;
    if (platform::openRegularFile(path.c_str(), static_cast<std::size_t>(MAX_MP3_FILE_BYTES), descriptor, size, error) !=
        platform::ReadStatus::Read) {
        error = "it " + error;
        return nullptr;
    }
    return std::unique_ptr<Mp3File>(new Mp3File(descriptor, static_cast<std::int64_t>(size)));
}

Mp3File::~Mp3File()
{
    ::close(descriptor);
}

std::size_t Mp3File::read(std::int64_t offset, void* out, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count && offset + static_cast<std::int64_t>(done) < bytes) {
        const ssize_t got = ::pread(descriptor, static_cast<unsigned char*>(out) + done, count - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? 0 : done;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void Mp3File::prefetch(std::int64_t offset, std::int64_t count) const
{
    posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(count), POSIX_FADV_WILLNEED);
}

struct Mp3Reader::Source {
    const Mp3File& file;
    std::int64_t at = 0;

    static mpg123_ssize_t read(void* self, void* out, std::size_t bytes)
    {
        Source& source = *static_cast<Source*>(self);
        const std::size_t count = source.file.read(source.at, out, bytes);
        source.at += static_cast<std::int64_t>(count);
        return static_cast<mpg123_ssize_t>(count);
    }

    static off_t seek(void* self, off_t offset, int whence)
    {
        Source& source = *static_cast<Source*>(self);
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(source.at)
                                                                        : static_cast<off_t>(source.file.size());
        const off_t to = base + offset;
        if (to < 0 || to > static_cast<off_t>(source.file.size()))
            return -1;
        source.at = static_cast<std::int64_t>(to);
        return to;
    }
};

Mp3Reader::Mp3Reader(const Mp3File& file, bool seeks) : source(new Source{file})
{
    mpg123_init();  // needed by older libraries, harmless on newer ones
    handle = mpg123_new(nullptr, nullptr);
    if (!handle) {
        lastError = "the decoder could not be created";
        return;
    }
    // Gapless decoding drops the encoder's delay and padding, so sample positions are exact.
    // Allowing only one output format makes the decoder mix mono to both sides and resample.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Every frame takes at least four bytes. The decoder spends time in proportion to the info
    // frame's count (seconds for a billion), so a count the file cannot hold is not believed. Nor
    // is an info frame that does not tell of the file as it is: of only its start (files joined
    // one after another keep the first one's), or of more than it holds (a file cut short). The
    // decoder's sound would then end, or begin, where the info frame says, while its seeks count
    // by the frames there are. Trailing tags may follow the frames.
    constexpr std::int64_t tagRoom = 128 * 1024;
    const InfoFrame info = infoFrameOf(file);
    const bool countFits = info.frames > 0 && info.frames <= file.size() / 4;
    const bool cutShort = info.bytes >= 0 && info.start + info.bytes > file.size();
    const bool believed = countFits && !cutShort && (info.bytes < 0 || info.start + info.bytes + tagRoom >= file.size());
    if (info.frames >= 0 && !believed)
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0.0);
    mpg123_format_none(handle);
    if (mpg123_format(handle, SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(handle, Source::read, Source::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, source.get()) != MPG123_OK) {
        lastError = mpg123_strerror(handle);
        return;
    }
    if (believed) {  // before the scan, the length is the info frame's
        stated = std::max<std::int64_t>(static_cast<std::int64_t>(mpg123_length(handle)), 0);
    } else if (countFits && cutShort) {  // the info frame's count of MP3 frames, at this file's rate
        mpg123_frameinfo header{};
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && mpg123_info(handle, &header) == MPG123_OK &&
            header.rate > 0)
            stated = info.frames * mpg123_spf(handle) * SAMPLE_RATE / header.rate;
    }
    if (seeks && mpg123_scan(handle) != MPG123_OK) {
        lastError = mpg123_strerror(handle);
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

bool Mp3Reader::prepare(std::int64_t first)
{
    return opened && (first == next || moveTo(first));
}

std::int64_t Mp3Reader::fileOffset() const
{
    return source->at;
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
    lastError.clear();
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
                lastError = "no decodable format";
                break;
            }
            continue;
        }
        if (result != MPG123_OK) {
            lastError = mpg123_strerror(handle);
            break;
        }
    }
    next += written;
    return written;
}

std::string tooLongToHold(std::int64_t limit)
{
    return "longer than the " + std::to_string(limit / SAMPLE_RATE / 60) + " minutes that can be held decoded";
}

std::int64_t decodeMp3Frames(const Mp3File& file,
                             const std::function<void(const std::int16_t*, std::int64_t)>& take, std::string& error,
                             std::int64_t maxFrames)
{
    error.clear();
    Mp3Reader reader(file, false);  // from the start on: no index needed
    if (!reader.error().empty()) {
        error = reader.error();
        return 0;
    }
    constexpr std::int64_t pieceFrames = 16 * 1024;
    std::vector<std::int16_t> piece(2 * pieceFrames);
    std::int64_t decoded = 0;
    for (;;) {
        const std::int64_t count = reader.read(decoded, piece.data(), pieceFrames);
        if (decoded + count > maxFrames) {
            error = maxFrames == MAX_PLAYED_FRAMES ? TOO_LONG_TO_PLAY : tooLongToHold(maxFrames);
            return 0;
        }
        if (count > 0)
            take(piece.data(), count);
        decoded += count;
        if (count < pieceFrames)
            break;
    }
    error = reader.error();
    if (decoded == 0 && error.empty())
        error = "no MP3 audio in it";
    return decoded;
}

Mp3Survey surveyMp3(const Mp3File& file,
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
        survey.error);

    if (!survey.error.empty() || !reader.error().empty() || survey.frames == 0 || length != survey.frames)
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
    const std::unique_ptr<Mp3File> file = Mp3File::open(path, audio.error);
    if (!file)
        return audio;
    // The headers' estimate of the length, so that the frames are mostly held without growing
    // the buffer (which needs twice the memory for a moment).
    {
        const Mp3Reader sizing(*file, false);
        if (sizing.length() > 0)
            audio.samples.reserve(static_cast<std::size_t>(std::min(sizing.length(), MAX_DECODED_FRAMES)) * 2);
    }
    const std::int64_t frames = decodeMp3Frames(
        *file, [&](const std::int16_t* piece, std::int64_t count) { audio.samples.insert(audio.samples.end(), piece, piece + 2 * count); },
        audio.error, MAX_DECODED_FRAMES);
    if (frames == 0) {
        audio.samples.clear();
        audio.samples.shrink_to_fit();
    }
    return audio;
}

}  // namespace sound
}  // namespace tavoFramework
