// The music player. A stream holds its MP3 file in memory, not its sound (a minute of frames is
// ten times the file): the device's callback, on the device's own thread, decodes the frames it
// hands out with the stream's own reader, and the spectrum decodes what it analyses with another,
// so neither thread reads a file or waits for the other's decoding. The position is the frame the listener
// hears: each callback notes the frame it starts to hand out (everything handed out before has
// been played by then, the device holding one buffer) and the time, and between callbacks the
// position runs on at SAMPLE_RATE from that note. Without a device it runs on the wall clock.
//
// The show clock is the master: the runtime tells the module, every frame, where the stream should
// be (followClock). The callback compares that with the frame it is about to hand out, which is the
// one heard next, and when the two are more than STEP_TOLERANCE apart it skips ahead or hands out
// silence until the clock catches up. So a stalled or slow device costs a short jump in the music,
// not a lasting lag.
#include "platform/audio/Sound.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL.h>  // the audio device

#include "platform/Files.h"
#include "platform/Time.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/SoundSpectrum.h"
#include "platform/Trace.h"

namespace tavoFramework {
namespace sound {

struct Stream {
    std::vector<unsigned char> file;  // the MP3, never changed after opening
    std::int64_t frames = 0;          // decodable frames (up to damage, if any)
    // The whole decode, held only for a file that cannot be decoded as it plays (its index does not
    // lead where its sound is); then the readers are not used. Never changed after opening.
    std::vector<std::int16_t> held;
    int lastSoundMs = 0;              // lastSound's answer, found while opening
    // The readers, for a file decoded as it plays (none when `held`).
    std::unique_ptr<Mp3Reader> player;  // decodes for the device's callback only, lock held
    // The spectrum's reader, on the main thread: frames windowFirst on are decoded in `window`.
    std::unique_ptr<Mp3Reader> reader;
    std::vector<std::int16_t> window;
    std::int64_t windowFirst = 0;
    std::int64_t cursor = 0;     // next frame handed to the device
    std::int64_t heldFrame = 0;  // position while the clock does not run for this stream
    bool playing = false;
};

namespace {

constexpr float VERSION = 4.0f;
constexpr int BYTES_PER_FRAME = 2 * sizeof(std::int16_t);
constexpr int MIN_BUFFER_FRAMES = 256;
constexpr int MAX_BUFFER_FRAMES = 2048;
constexpr int DEFAULT_BUFFER_FRAMES = 1024;
// How far the heard sound may be from where the show clock says it should be before the module
// skips or waits. The sound must stay within 30 ms of the clock; the check runs once per request of
// the device, and until the next one the device's own pace and the millisecond read-outs add a
// little, so the module already acts at 25 ms.
constexpr std::int64_t STEP_TOLERANCE = 25 * SAMPLE_RATE / 1000;

// The module's state. The callback reads and writes `active`, its cursor and the clocks: hold
// `lock` (ModuleLock) around every access to them. The module's own mutex rather than SDL's device
// lock, so that a device thread held up inside the callback never holds up the main thread.
struct Module {
    bool audioStarted = false;     // SDL's audio subsystem started by init
    SDL_AudioDeviceID device = 0;  // 0: no device; streams play on the wall clock
    int driver = 1;
    std::string deviceName;  // chosen by name; empty: by driver number
    int bufferFrames = DEFAULT_BUFFER_FRAMES;
    bool paused = false;
    bool analysis = false;
    Stream* active = nullptr;  // the stream last played; the only one whose clock runs

    // Clock of the active stream while it is heard: frame `anchorFrame` was heard at
    // `anchorCounter` (performance counter), and the sound runs on at SAMPLE_RATE up to
    // `anchorLimit`, the end of what the device has been handed. Not anchored: the position is
    // the stream's heldFrame (with a device, after a start or seek until the first callback).
    bool anchored = false;
    std::int64_t anchorCounter = 0;
    std::int64_t anchorFrame = 0;
    std::int64_t anchorLimit = 0;
    std::int64_t lastReported = 0;  // latest position handed out, so positions never go back

    // Where the show clock says the active stream should be: frame `targetFrame` at
    // `targetCounter`, running on at SAMPLE_RATE. Set by followClock; forgotten by every explicit
    // move (play, seek, pause, stop) until the next followClock.
    bool following = false;
    std::int64_t targetCounter = 0;
    std::int64_t targetFrame = 0;

    std::atomic<int> stallMs{0};  // the device's next request waits this long first (tests only)

    std::mutex lock;
    std::vector<std::unique_ptr<Stream>> streams;  // every stream opened; kept until the process ends
};

Module module;

// Holds the module's lock for the life of the object. Never held while calling into SDL's audio
// functions that take the device's own lock (pause, close), which the callback holds.
using ModuleLock = std::lock_guard<std::mutex>;

bool heard()
{
    return module.active && module.active->playing && !module.paused;
}

int millisecondsOf(std::int64_t frame)
{
    return static_cast<int>((frame * 1000 + SAMPLE_RATE / 2) / SAMPLE_RATE);
}

// Counter ticks as frames at SAMPLE_RATE, and back.
std::int64_t framesIn(std::int64_t counterTicks)
{
    return counterTicks * SAMPLE_RATE / platform::performanceFrequency();
}

std::int64_t ticksIn(std::int64_t frames)
{
    return frames * platform::performanceFrequency() / SAMPLE_RATE;
}

// The frame the listener hears now. Lock held.
std::int64_t heardFrame(const Stream* stream, std::int64_t now)
{
    if (stream != module.active || !heard() || !module.anchored)
        return stream->heldFrame;
    const std::int64_t elapsed = std::max<std::int64_t>(now - module.anchorCounter, 0);
    const std::int64_t frame = std::min(module.anchorFrame + framesIn(elapsed), module.anchorLimit);
    module.lastReported = std::max(module.lastReported, frame);
    return module.lastReported;
}

// The frame of the active stream that the show clock says should be heard at `now`, within the
// stream. Lock held, following.
std::int64_t targetAt(std::int64_t now)
{
    return std::clamp<std::int64_t>(module.targetFrame + framesIn(now - module.targetCounter), 0,
                                    module.active->frames);
}

// Makes `frame` the stream's position and, for the active stream, the clock's new start: the
// device starts it at its next callback, the wall clock at once. Lock held.
void startClockAt(Stream* stream, std::int64_t frame, std::int64_t now)
{
    stream->cursor = stream->heldFrame = frame;
    if (stream != module.active)
        return;
    module.following = false;
    module.anchored = module.device == 0;
    module.anchorCounter = now;
    module.anchorFrame = frame;
    module.anchorLimit = stream->frames;
    module.lastReported = frame;
}

// Stops the active stream's clock at the frame heard now. The device is handed the sound from
// there when the clock restarts, so sound handed out but not yet heard is not lost. Lock held.
void holdClock()
{
    Stream* stream = module.active;
    stream->heldFrame = heardFrame(stream, platform::performanceCounter());
    module.anchored = false;
    module.following = false;
}

// Restarts the active stream's clock from its held frame (after a pause, a stop or a change of
// device) and lets the device run while there is something to hear.
void restartClock()
{
    {
        ModuleLock lock(module.lock);
        if (module.active)
            startClockAt(module.active, module.active->heldFrame, platform::performanceCounter());
    }
    if (module.device)
        SDL_PauseAudioDevice(module.device, heard() ? 0 : 1);
}

// A stall of the output asked for by a test: the device's thread waits before it takes sound.
void stall()
{
    SDL_Delay(static_cast<Uint32>(module.stallMs.exchange(0)));
}

// Frames `first` on (at most `count`) of the stream into `out`, by `reader` or from the held
// decode; returns how many.
std::int64_t readFrames(const Stream& stream, Mp3Reader* reader, std::int64_t first, std::int16_t* out, std::int64_t count)
{
    if (stream.held.empty())
        return reader->read(first, out, count);
    count = std::clamp<std::int64_t>(std::min(count, stream.frames - first), 0, count);
    std::memcpy(out, stream.held.data() + 2 * first, static_cast<std::size_t>(count * BYTES_PER_FRAME));
    return count;
}

// The device's callback, on the device's thread (with SDL's device lock held): no file, and no
// allocation of its own.
void fillDevice(void*, Uint8* out, int bytes)
{
    if (module.stallMs.load(std::memory_order_relaxed) != 0)
        stall();
    const std::int64_t now = platform::performanceCounter();
    ModuleLock lock(module.lock);
    if (!heard()) {
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        return;
    }
    Stream* stream = module.active;
    const std::int64_t wanted = bytes / BYTES_PER_FRAME;

    // What is handed out now is heard next: keep it where the show clock says.
    std::int64_t silence = 0;  // frames of silence before the sound, while the clock catches up
    if (module.following) {
        const std::int64_t ahead = stream->cursor - targetAt(now);
        if (ahead > STEP_TOLERANCE)
            silence = std::min(ahead, wanted);
        else if (-ahead > STEP_TOLERANCE)
            stream->cursor -= ahead;
    }
    const std::int64_t count = std::min(wanted - silence, stream->frames - stream->cursor);
    std::memset(out, 0, static_cast<std::size_t>(silence * BYTES_PER_FRAME));
    const std::int64_t decoded =
        readFrames(*stream, stream->player.get(), stream->cursor, reinterpret_cast<std::int16_t*>(out + silence * BYTES_PER_FRAME), count);
    const std::int64_t end = (silence + std::max<std::int64_t>(decoded, 0)) * BYTES_PER_FRAME;
    std::memset(out + end, 0, static_cast<std::size_t>(bytes - end));

    // The sound handed out before has been played by now; what is heard next is this buffer,
    // after its silence.
    module.anchored = true;
    module.anchorCounter = now + ticksIn(silence);
    module.anchorFrame = stream->cursor;
    stream->cursor += count;
    module.anchorLimit = stream->cursor;
}

void warnSilent()
{
    Trace::write(WARNING, "sound", "No audio device (%s); the music plays silent", SDL_GetError());
}

const char* deviceName(int driver)
{
    if (!module.deviceName.empty())
        return module.deviceName.c_str();
    const int index = driver - 2;
    return index >= 0 && index < SDL_GetNumAudioDevices(0) ? SDL_GetAudioDeviceName(index, 0) : nullptr;
}

void openDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLE_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(module.bufferFrames);
    wanted.callback = fillDevice;
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // hands out bufferFrames frames at SAMPLE_RATE.
    module.device = SDL_OpenAudioDevice(deviceName(module.driver), 0, &wanted, nullptr, 0);
    if (!module.device)
        warnSilent();
    restartClock();
}

void closeDevice()
{
    if (!module.device)
        return;
    {
        ModuleLock lock(module.lock);
        if (module.active)
            holdClock();
    }
    SDL_CloseAudioDevice(module.device);
    module.device = 0;
}

}  // namespace

float version()
{
    return VERSION;
}

void selectDriver(int driver)
{
    module.driver = driver;
}

bool init([[maybe_unused]] int rateHz, int, unsigned)
{
    assert(rateHz == SAMPLE_RATE && "the sound module plays at 44100 Hz only");
    closeDevice();
    if (module.audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    module.audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (module.audioStarted) {
        openDevice();
    } else {
        warnSilent();
        restartClock();
    }
    return module.device != 0;
}

void shutdown()
{
    closeDevice();
    if (module.audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    module.audioStarted = false;
}

void setBufferSize(int milliseconds)
{
    const std::int64_t wanted = static_cast<std::int64_t>(milliseconds) * SAMPLE_RATE / 1000;
    int frames = MIN_BUFFER_FRAMES;
    while (frames < MAX_BUFFER_FRAMES && frames * 2 <= wanted)
        frames *= 2;
    module.bufferFrames = frames;
    if (module.device) {
        closeDevice();
        openDevice();
    }
}

void enableSpectrum(bool on)
{
    module.analysis = on;
}

Stream* openStream(const char* name, unsigned)
{
    auto stream = std::make_unique<Stream>();
    std::string problem;
    std::int64_t frames = 0;
    bool decodesAsItPlays = false;
    if (readMp3File(platform::filePath(name), stream->file, problem)) {
        // One decode of the whole file tells the playable length, where the last sound ends, and
        // whether the file can be decoded as it plays.
        constexpr int threshold = 33;  // -60 dBFS of 16-bit samples
        std::int64_t values = 0, lastLoud = 0;  // samples seen; samples up to the last loud one
        Mp3Survey survey = surveyMp3(stream->file, [&](const std::int16_t* piece, std::int64_t count) {
            for (std::int64_t i = 0; i < 2 * count; ++i)
                if (std::abs(static_cast<int>(piece[i])) > threshold)
                    lastLoud = values + i + 1;
            values += 2 * count;
        });
        frames = survey.frames;
        problem = survey.problem;
        decodesAsItPlays = survey.decodesAsItPlays;
        if (decodesAsItPlays) {
            stream->player = std::move(survey.reader);
            stream->reader = std::make_unique<Mp3Reader>(stream->file);
        }
        const std::int64_t loudFrames = (lastLoud + 1) / 2;
        stream->lastSoundMs = static_cast<int>((loudFrames * 1000 + SAMPLE_RATE - 1) / SAMPLE_RATE);
    }
    if (frames == 0) {
        Trace::write(WARNING, "sound", "Cannot open the music \"%s\": %s", name, problem.c_str());
        return nullptr;
    }
    if (!problem.empty())
        Trace::write(WARNING, "sound", "The music \"%s\" ends early, where it is damaged: %s", name, problem.c_str());
    if (!decodesAsItPlays) {
        // Held decoded, as far as the first decode went.
        stream->held.reserve(static_cast<std::size_t>(2 * frames));
        std::string again;
        decodeMp3Frames(
            stream->file,
            [&](const std::int16_t* piece, std::int64_t count) {
                count = std::min(count, frames - static_cast<std::int64_t>(stream->held.size() / 2));
                stream->held.insert(stream->held.end(), piece, piece + 2 * std::max<std::int64_t>(count, 0));
            },
            again);
        stream->held.resize(static_cast<std::size_t>(2 * frames), 0);
    }
    stream->frames = frames;
    module.streams.push_back(std::move(stream));
    return module.streams.back().get();
}

std::vector<std::uint32_t> envelope(const Stream* stream, unsigned unitsPerSecond, std::uint32_t units)
{
    std::vector<std::uint32_t> frames;
    if (!stream || unitsPerSecond == 0)
        return frames;
    frames.resize(units, 0);
    // One pass of a reader of its own over the file: unit u takes frames u * SAMPLE_RATE /
    // unitsPerSecond up to the next unit's first.
    auto firstOf = [unitsPerSecond](std::int64_t unit) { return unit * SAMPLE_RATE / unitsPerSecond; };
    std::int64_t unit = 0, frame = 0;
    int peak = 0;
    auto endUnit = [&] {
        if (unit < static_cast<std::int64_t>(units))
            frames[static_cast<std::size_t>(unit)] =
                static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(peak))) << 16;
        ++unit;
        peak = 0;
    };
    std::string problem;
    decodeMp3Frames(
        stream->file,
        [&](const std::int16_t* piece, std::int64_t count) {
            count = std::min(count, stream->frames - frame);  // as far as the stream plays
            for (std::int64_t i = 0; i < count && unit < static_cast<std::int64_t>(units); ++i, ++frame) {
                while (frame >= firstOf(unit + 1))
                    endUnit();
                for (const int value : {static_cast<int>(piece[2 * i]), static_cast<int>(piece[2 * i + 1])})
                    if (std::abs(value) > std::abs(peak))
                        peak = value;
            }
        },
        problem);
    if (frame > 0)
        endUnit();  // the unit the sound ends in
    return frames;
}

void setPosition(Stream* stream, int milliseconds)
{
    if (!stream)
        return;
    const std::int64_t frame =
        (static_cast<std::int64_t>(std::max(milliseconds, 0)) * SAMPLE_RATE + 500) / 1000;
    ModuleLock lock(module.lock);
    startClockAt(stream, std::min(frame, stream->frames), platform::performanceCounter());
}

bool allPaused()
{
    return module.paused;
}

void setAllPaused(bool paused)
{
    if (paused == module.paused)
        return;
    if (paused) {
        {
            ModuleLock lock(module.lock);
            if (heard())
                holdClock();
            module.paused = true;
        }
        if (module.device)
            SDL_PauseAudioDevice(module.device, 1);
    } else {
        {
            ModuleLock lock(module.lock);
            module.paused = false;
        }
        restartClock();
    }
}

int play(Stream* stream)
{
    if (!stream)
        return -1;
    if (stream == module.active && heard())
        return 0;
    {
        ModuleLock lock(module.lock);
        if (module.active != stream) {
            if (heard())
                holdClock();
            if (module.active)
                module.active->playing = false;
            module.active = stream;
        }
        stream->playing = true;
        module.paused = false;
    }
    restartClock();
    return 0;
}

void followClock(Stream* stream, int milliseconds)
{
    if (!stream)
        return;
    const std::int64_t now = platform::performanceCounter();
    ModuleLock lock(module.lock);
    if (stream != module.active || !heard())
        return;
    module.following = true;
    module.targetCounter = now;
    module.targetFrame = (static_cast<std::int64_t>(milliseconds) * SAMPLE_RATE + 500) / 1000;
    if (module.device)
        return;  // the device's next request keeps the sound in step
    // On the wall clock, move the clock itself: forward at once, or hold until the show catches up.
    const std::int64_t ahead = heardFrame(stream, now) - targetAt(now);
    if (ahead > STEP_TOLERANCE) {
        module.anchorFrame = module.lastReported;
        module.anchorCounter = now + ticksIn(ahead);
    } else if (-ahead > STEP_TOLERANCE) {
        module.anchorFrame = module.lastReported = targetAt(now);
        module.anchorCounter = now;
    }
}

void stallOutput(int milliseconds)
{
    module.stallMs.store(std::max(milliseconds, 0));
}

int position(Stream* stream)
{
    if (!stream)
        return 0;
    ModuleLock lock(module.lock);
    return millisecondsOf(heardFrame(stream, platform::performanceCounter()));
}

namespace {

// Frames `first` to `first + count` of the stream, all within it, decoded by its spectrum reader.
// The window of decoded frames moves on with the music and keeps what it still needs, so while
// the music plays the reader decodes on without seeking.
const std::int16_t* decodedFrames(Stream& stream, std::int64_t first, std::int64_t count)
{
    constexpr std::int64_t decodeAhead = 8192;  // frames decoded at a time: several video frames' worth
    const std::int64_t held = static_cast<std::int64_t>(stream.window.size() / 2);
    if (first >= stream.windowFirst && first + count <= stream.windowFirst + held)
        return stream.window.data() + 2 * (first - stream.windowFirst);
    if (first >= stream.windowFirst && first < stream.windowFirst + held) {
        stream.window.erase(stream.window.begin(), stream.window.begin() + 2 * (first - stream.windowFirst));
    } else {
        stream.window.clear();
    }
    stream.windowFirst = first;
    const std::int64_t kept = static_cast<std::int64_t>(stream.window.size() / 2);
    const std::int64_t end = std::min(stream.frames, first + std::max(count, decodeAhead));
    stream.window.resize(static_cast<std::size_t>(2 * (end - first)), 0);  // silence where decoding fails
    readFrames(stream, stream.reader.get(), first + kept, stream.window.data() + 2 * kept, end - first - kept);
    return stream.window.data();
}

}  // namespace

const float* spectrum()
{
    static SoundSpectrum analyser;
    if (!module.analysis)
        return analyser.silence();
    Stream* stream = nullptr;
    std::int64_t frame = 0;
    {
        ModuleLock lock(module.lock);
        if (heard()) {
            stream = module.active;
            frame = heardFrame(stream, platform::performanceCounter());
        }
    }
    if (!stream)
        return analyser.silence();
    // The part of the analysed window that lies within the sound; the rest is silence.
    const std::int64_t first = std::max<std::int64_t>(frame - SPECTRUM_BANDS, 0);
    const std::int64_t end = std::min<std::int64_t>(frame + SPECTRUM_BANDS, stream->frames);
    if (first >= end)
        return analyser.silence();
    return analyser.analyse(decodedFrames(*stream, first, end - first), end - first, frame - first);
}

void stop(Stream* stream)
{
    if (!stream)
        return;
    {
        ModuleLock lock(module.lock);
        if (stream == module.active && heard())
            holdClock();
        stream->playing = false;
    }
    if (module.device)
        SDL_PauseAudioDevice(module.device, heard() ? 0 : 1);
}

std::vector<std::string> outputDevices()
{
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            names.push_back(name);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

void selectDevice(const std::string& name)
{
    module.deviceName = name;
}

int lastSound(Stream* stream)
{
    return stream ? stream->lastSoundMs : 0;
}

}  // namespace sound
}  // namespace tavoFramework
