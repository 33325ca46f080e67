// The music player on real MP3 files made here, on SDL's dummy audio driver, which consumes sound
// in real time. A tap on the device shows what it was handed and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Time.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/Trace.h"
#include "tests/sound/DeviceTap.h"
#include "tests/sound/Mp3Fixture.h"

namespace sound = tavoFramework::sound;
namespace platform = tavoFramework::platform;
namespace deviceTap = tavoTest::deviceTap;
using tavoTest::Signal;

namespace {

constexpr float LOUD = 0.891f;  // -1 dBFS
constexpr int SWEEP_MS = 2000;
constexpr int MONO_MS = 1230;
constexpr int FRAMES_PER_MP3_FRAME = 1152;

// Where a piece of sound was cut from `source`: the offset, within `from` to `to`, at which the
// left side of the piece's first 512 frames matches best (least squared difference).
std::int64_t foundAt(const std::vector<std::int16_t>& piece, const Signal& source, std::int64_t from, std::int64_t to)
{
    const std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(piece.size() / 2), 512);
    std::int64_t best = -1;
    double bestError = 0.0;
    for (std::int64_t offset = std::max<std::int64_t>(from, 0); offset <= to; ++offset) {
        if (offset + frames > static_cast<std::int64_t>(source.size()))
            break;
        double error = 0.0;
        for (std::int64_t n = 0; n < frames; ++n) {
            const double difference = piece[2 * n] - tavoTest::sampleValue(source[offset + n]);
            error += difference * difference;
        }
        if (best < 0 || error < bestError) {
            best = offset;
            bestError = error;
        }
    }
    return best;
}

// The sound handed out by one request of the device.
std::vector<std::int16_t> soundOf(const deviceTap::Recording& recording, const deviceTap::Request& request)
{
    const auto first = recording.sound.begin() + 2 * request.before;
    return std::vector<std::int16_t>(first, first + 2 * request.frames);
}

double millisecondsSince(std::int64_t counter)
{
    return 1000.0 * (platform::performanceCounter() - counter) / platform::performanceFrequency();
}

std::int64_t frameOf(int milliseconds)
{
    return (static_cast<std::int64_t>(milliseconds) * sound::SAMPLE_RATE + 500) / 1000;
}

bool allZero(const float* bands)
{
    return std::all_of(bands, bands + sound::SPECTRUM_BANDS, [](float band) { return band == 0.0f; });
}

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = tavoTest::makeFixtureFolder();
        sweepSignal = tavoTest::sweep(200.0, 4000.0, SWEEP_MS / 1000.0, 0.5);
        made = !folder.empty() && tavoTest::writeMp3(folder + "/sweep.mp3", sweepSignal) &&
               tavoTest::writeMp3(folder + "/mono.mp3", tavoTest::tone(440.0, MONO_MS / 1000.0, 0.5), true) &&
               tavoTest::writeMp3(folder + "/tones.mp3", tavoTest::joined({tavoTest::tone(100.0, 0.7, LOUD),
                                                                          tavoTest::tone(1000.0, 0.7, LOUD),
                                                                          tavoTest::tone(3000.0, 0.7, LOUD)})) &&
               tavoTest::writeMp3(folder + "/tail.mp3", tavoTest::joined({tavoTest::tone(440.0, 1.0, 0.5),
                                                                         tavoTest::tone(440.0, 2.0, 0.0)})) &&
               tavoTest::writeMp3(folder + "/silence.mp3", tavoTest::tone(440.0, 1.0, 0.0));
        if (std::FILE* text = std::fopen((folder + "/text.mp3").c_str(), "w")) {
            std::fputs("This is a text file with a name that says MP3.\n", text);
            std::fclose(text);
        }
        if (std::FILE* empty = std::fopen((folder + "/empty.mp3").c_str(), "w"))
            std::fclose(empty);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(made) << "the MP3 fixtures could not be made in " << folder;
        tavoFramework::Trace::maxLevel = tavoFramework::INFO;
        tavoFramework::Trace::outputMode = tavoFramework::TRACE_DEBUGGER;
        // As the show starts the module.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(sound::init(sound::SAMPLE_RATE, 32, 0));
        sound::setBufferSize(2000);
        sound::enableSpectrum(true);
    }

    void TearDown() override
    {
        for (sound::Stream* stream : opened)
            sound::stop(stream);
        sound::setAllPaused(false);
    }

    // Opens a fixture by its name in the system's own style.
    sound::Stream* open(const char* file)
    {
        sound::Stream* stream = sound::openStream((folder + "\\" + file).c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
        opened.push_back(stream);
        return stream;
    }

    static std::string folder;
    static Signal sweepSignal;
    static bool made;
    std::vector<sound::Stream*> opened;
};

std::string SoundTest::folder;
Signal SoundTest::sweepSignal;
bool SoundTest::made = false;

// A seek past the end lands on the last frame, so the held position is the decoded length; a
// stream played to its end stops there. Encoder delay and padding must not count.
TEST_F(SoundTest, DecodedLengthIsTheEncodedLength)
{
    const struct {
        const char* file;
        int milliseconds;
    } cases[] = {{"sweep.mp3", SWEEP_MS}, {"mono.mp3", MONO_MS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sound::Stream* stream = open(c.file);
        ASSERT_NE(stream, nullptr);
        sound::setPosition(stream, 3600000);
        EXPECT_EQ(sound::position(stream), c.milliseconds);

        sound::setPosition(stream, c.milliseconds - 100);
        sound::play(stream);
        platform::sleepMs(400);
        EXPECT_EQ(sound::position(stream), c.milliseconds);
        sound::stop(stream);
    }
}

// The end of the last sound lies where the tone stops, not at the end of the silence after it.
TEST_F(SoundTest, LastSoundEndsWhereTheSoundStops)
{
    const struct {
        const char* file;
        int low, high;  // milliseconds
    } cases[] = {{"tail.mp3", 1000, 1030}, {"sweep.mp3", SWEEP_MS - 30, SWEEP_MS}, {"silence.mp3", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sound::Stream* stream = open(c.file);
        ASSERT_NE(stream, nullptr);
        EXPECT_GE(sound::lastSound(stream), c.low);
        EXPECT_LE(sound::lastSound(stream), c.high);
    }
    EXPECT_EQ(sound::lastSound(nullptr), 0);
}

// A device chosen by one of the listed names opens; a name no device has leaves the show silent.
TEST_F(SoundTest, DeviceChosenByName)
{
    const std::vector<std::string> devices = sound::outputDevices();
    ASSERT_FALSE(devices.empty()) << "the dummy driver lists its one device";
    sound::selectDevice(devices.front());
    EXPECT_TRUE(sound::init(sound::SAMPLE_RATE, 32, 0));
    sound::selectDevice("no such device");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sound::init(sound::SAMPLE_RATE, 32, 0));
    testing::internal::GetCapturedStderr();
    sound::selectDevice("");
    EXPECT_TRUE(sound::init(sound::SAMPLE_RATE, 32, 0));
    sound::setBufferSize(2000);
}

// After a seek the position holds at the target until the device takes the new sound, and the
// first sound the device is handed is the sound at the target.
TEST_F(SoundTest, SeekPlaysFromTheRequestedSample)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    sound::play(stream);
    for (int target : {0, 250, 1234, 1777, 600}) {
        SCOPED_TRACE(target);
        deviceTap::startRecording(64, 64 * 2048);
        sound::setPosition(stream, target);
        const std::int64_t sought = platform::performanceCounter();
        const int heldAt = sound::position(stream);
        platform::sleepMs(120);

        const deviceTap::Recording recording = deviceTap::recording();
        const deviceTap::Request* first = deviceTap::firstRequestAfter(recording, sought);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(heldAt == target || platform::performanceCounter() > first->counter) << heldAt;
        const std::int64_t expected = frameOf(target);
        EXPECT_NEAR(foundAt(soundOf(recording, *first), sweepSignal, expected - 4 * FRAMES_PER_MP3_FRAME,
                            expected + 4 * FRAMES_PER_MP3_FRAME),
                    expected, 2);
    }
}

// Sampled often while the stream plays, the position follows the sound the device consumes and
// never goes back. Most samples are within a quarter of a device buffer of the consumed sound
// (forgetting the buffer would put every one a whole buffer off); a busy machine that holds up
// the device's thread may put a few further off.
TEST_F(SoundTest, PositionFollowsTheHeardSoundAndNeverGoesBack)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    deviceTap::startRecording(256, 0);
    sound::play(stream);
    struct Sample {
        std::int64_t counter;
        int position;
    };
    std::vector<Sample> samples;
    const std::int64_t start = platform::performanceCounter();
    while (millisecondsSince(start) < 900) {
        samples.push_back({platform::performanceCounter(), sound::position(stream)});
        platform::sleepMs(2);
    }
    const deviceTap::Recording recording = deviceTap::recording();
    std::vector<double> differences;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(samples[i].position, samples[i - 1].position);
        }
        const double heard = deviceTap::heardAt(recording, samples[i].counter);
        if (heard >= 0)
            differences.push_back(std::abs(samples[i].position - 1000.0 * heard / sound::SAMPLE_RATE));
    }
    ASSERT_GT(differences.size(), 20u);
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
    const double bufferMs = 1000.0 * recording.spec.samples / sound::SAMPLE_RATE;
    EXPECT_LT(differences[differences.size() / 2], bufferMs / 4);
    EXPECT_GT(samples.back().position, 700);
}

// A pause holds the position the listener heard; resuming hands the device the sound from
// exactly there, and the position runs on.
TEST_F(SoundTest, PauseHoldsThePositionAndResumesFromIt)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    sound::play(stream);
    platform::sleepMs(300);

    sound::setAllPaused(true);
    EXPECT_TRUE(sound::allPaused());
    const int pausedAt = sound::position(stream);
    EXPECT_GT(pausedAt, 150);
    platform::sleepMs(200);
    EXPECT_EQ(sound::position(stream), pausedAt);

    deviceTap::startRecording(64, 64 * 2048);
    sound::setAllPaused(false);
    const std::int64_t resumed = platform::performanceCounter();
    EXPECT_FALSE(sound::allPaused());
    platform::sleepMs(200);
    EXPECT_GT(sound::position(stream), pausedAt + 100);

    const deviceTap::Recording recording = deviceTap::recording();
    const deviceTap::Request* first = deviceTap::firstRequestAfter(recording, resumed);
    ASSERT_NE(first, nullptr);
    const std::int64_t expected = frameOf(pausedAt);
    EXPECT_NEAR(foundAt(soundOf(recording, *first), sweepSignal, expected - 4 * FRAMES_PER_MP3_FRAME,
                        expected + 4 * FRAMES_PER_MP3_FRAME),
                expected, sound::SAMPLE_RATE / 1000);  // the position is in whole milliseconds
}

// Following the show clock, as the runtime does every frame, the music catches up after each stall
// of the output: from the first sound the device takes after a stall, the Enter read-out's quantity
// (clock minus position) stays within 30 ms, and that sound is cut from where the clock says.
TEST_F(SoundTest, FollowingTheClockCatchesUpAfterStalls)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    deviceTap::startRecording(256, 256 * 2048);
    sound::play(stream);
    const std::int64_t start = platform::performanceCounter();
    sound::setPosition(stream, 0);

    struct Sample {
        std::int64_t counter;
        double readoutMs;
    };
    std::vector<Sample> samples;
    std::vector<std::int64_t> stalls;
    const double stallAtMs[] = {400, 1000};
    while (millisecondsSince(start) < 1700) {
        const std::int64_t now = platform::performanceCounter();
        const int clockMs = static_cast<int>(1000.0 * (now - start) / platform::performanceFrequency());
        sound::followClock(stream, clockMs);
        samples.push_back({now, static_cast<double>(clockMs - sound::position(stream))});
        if (stalls.size() < 2 && clockMs >= stallAtMs[stalls.size()]) {
            sound::stallOutput(40);
            stalls.push_back(now);
        }
        platform::sleepMs(5);
    }
    const deviceTap::Recording recording = deviceTap::recording();

    for (std::size_t i = 0; i < stalls.size(); ++i) {
        SCOPED_TRACE("stall " + std::to_string(i + 1));
        const deviceTap::Request* stalled = deviceTap::firstRequestAfter(recording, stalls[i]);
        ASSERT_NE(stalled, nullptr);
        EXPECT_GE(1000.0 * (stalled->delivered - stalled->counter) / platform::performanceFrequency(), 39.0)
            << "the device was held up";
        const std::int64_t until = i + 1 < stalls.size() ? stalls[i + 1] : samples.back().counter + 1;
        double worst = 0.0;
        for (const Sample& sample : samples)
            if (sample.counter >= stalled->delivered && sample.counter < until)
                worst = std::max(worst, std::abs(sample.readoutMs));
        EXPECT_LT(worst, 30.0);

        const std::int64_t clockFrame =
            (stalled->delivered - start) * sound::SAMPLE_RATE / platform::performanceFrequency();
        const std::int64_t cutAt = foundAt(soundOf(recording, *stalled), sweepSignal, clockFrame - frameOf(100),
                                           clockFrame + frameOf(100));
        EXPECT_NEAR(cutAt, clockFrame, frameOf(30)) << "the sound after the stall, in frames";
    }
}

// Running ahead of the clock (here: told that the clock is 200 ms behind what is heard), the
// module hands out silence and holds the position until the clock has caught up.
TEST_F(SoundTest, AheadOfTheClockTheMusicWaits)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    sound::play(stream);
    sound::setPosition(stream, 500);
    platform::sleepMs(150);
    deviceTap::startRecording(64, 64 * 2048);
    const int heard = sound::position(stream);
    const std::int64_t told = platform::performanceCounter();
    sound::followClock(stream, heard - 200);

    platform::sleepMs(120);
    // The sound already handed out (up to one buffer, 46 ms) is still heard; then nothing new.
    EXPECT_LE(sound::position(stream), heard + 50) << "the position holds while the clock catches up";
    platform::sleepMs(330);
    const double clockMs = heard - 200 + millisecondsSince(told);
    EXPECT_NEAR(sound::position(stream), clockMs, 30.0) << "and then runs with the clock";

    const deviceTap::Recording recording = deviceTap::recording();
    const bool silenceHandedOut = std::any_of(recording.requests.begin(), recording.requests.end(),
                                              [&recording](const deviceTap::Request& request) {
                                                  const std::vector<std::int16_t> piece = soundOf(recording, request);
                                                  return std::all_of(piece.begin(), piece.end(),
                                                                     [](std::int16_t value) { return value == 0; });
                                              });
    EXPECT_TRUE(silenceHandedOut) << "a whole request of silence while waiting";
}

// Every explicit move (a seek either way, a pause) forgets the clock's time until the runtime gives
// it again: the stream plays on from the move, neither skipping nor waiting for a time given before.
TEST_F(SoundTest, ExplicitMovesForgetTheClock)
{
    struct MoveCase {
        const char* what;
        int seekTo;  // -1: pause for 300 ms instead
    };
    const MoveCase cases[] = {{"seek back", 0}, {"seek ahead", 1000}, {"pause", -1}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        sound::Stream* stream = open("sweep.mp3");
        ASSERT_NE(stream, nullptr);
        sound::play(stream);
        sound::setPosition(stream, 300);
        platform::sleepMs(100);
        sound::followClock(stream, sound::position(stream));  // in step: nothing to catch up
        platform::sleepMs(50);
        int from = c.seekTo;
        if (c.seekTo >= 0) {
            sound::setPosition(stream, c.seekTo);
        } else {
            sound::setAllPaused(true);
            from = sound::position(stream);
            platform::sleepMs(300);
            sound::setAllPaused(false);
        }
        const std::int64_t moved = platform::performanceCounter();
        platform::sleepMs(250);
        EXPECT_NEAR(sound::position(stream), from + millisecondsSince(moved), 60.0);
        sound::stop(stream);
    }
}

// Opening another device while a stream plays (init again, a new buffer size) neither loses nor
// skips sound: the position carries on from where it was.
TEST_F(SoundTest, ReopeningTheDeviceKeepsThePosition)
{
    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    sound::play(stream);
    platform::sleepMs(200);
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const int before = sound::position(stream);
        if (step == 0) {
            ASSERT_TRUE(sound::init(sound::SAMPLE_RATE, 32, 0));
        } else {
            sound::setBufferSize(20);
        }
        const int after = sound::position(stream);
        EXPECT_GE(after, before);
        EXPECT_LE(after, before + 10);
        platform::sleepMs(200);
        EXPECT_GT(sound::position(stream), after + 50);
    }
}

// The strongest band of a tone is the band its frequency falls in, at about the tone's amplitude;
// bands well away from it stay low. The tones follow one another, so seeks move the analysis.
TEST_F(SoundTest, SpectrumPeaksInTheBandOfTheTone)
{
    sound::Stream* stream = open("tones.mp3");
    ASSERT_NE(stream, nullptr);
    sound::play(stream);
    const struct {
        int milliseconds;
        int hz;
        int band;  // hz / (22050 / 512)
    } cases[] = {{1050, 1000, 23}, {350, 100, 2}, {1750, 3000, 69}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        sound::setPosition(stream, c.milliseconds);
        platform::sleepMs(100);
        const float* bands = sound::spectrum();
        const int peak = static_cast<int>(std::max_element(bands, bands + sound::SPECTRUM_BANDS) - bands);
        EXPECT_EQ(peak, c.band);
        EXPECT_GT(bands[peak], 0.85f * LOUD);
        EXPECT_LT(bands[peak], 1.02f * LOUD);
        for (int band = 0; band < sound::SPECTRUM_BANDS; ++band) {
            if (std::abs(band - c.band) > 3) {
                ASSERT_LT(bands[band], 0.02f) << "band " << band;
            }
        }
    }
}

// Nothing heard, nothing analysed.
TEST_F(SoundTest, SpectrumIsZeroWhenNothingIsHeard)
{
    sound::Stream* stream = open("tones.mp3");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(allZero(sound::spectrum())) << "not played yet";

    sound::play(stream);
    platform::sleepMs(100);
    ASSERT_FALSE(allZero(sound::spectrum()));
    sound::enableSpectrum(false);
    EXPECT_TRUE(allZero(sound::spectrum())) << "analyser off";
    sound::enableSpectrum(true);

    sound::setAllPaused(true);
    EXPECT_TRUE(allZero(sound::spectrum())) << "paused";
    sound::setAllPaused(false);
    platform::sleepMs(100);
    ASSERT_FALSE(allZero(sound::spectrum()));

    sound::stop(stream);
    EXPECT_TRUE(allZero(sound::spectrum())) << "stopped";
}

// Without a stream, every operation is harmless and the position is 0.
TEST_F(SoundTest, WithoutAStreamQueriesReturnZero)
{
    sound::setPosition(nullptr, 1000);
    EXPECT_EQ(sound::play(nullptr), -1);
    EXPECT_EQ(sound::position(nullptr), 0);
    sound::stop(nullptr);
    EXPECT_TRUE(allZero(sound::spectrum()));
}

// A file that cannot be played gives no stream and a WARNING naming it as written, never an
// ERROR (which would end the show).
TEST_F(SoundTest, FilesThatCannotBePlayedGiveNoStreamAndAWarning)
{
    for (const char* file : {"missing.mp3", "text.mp3", "empty.mp3", ""}) {
        SCOPED_TRACE(file);
        const std::string name = folder + "\\" + file;
        testing::internal::CaptureStderr();
        sound::Stream* stream = sound::openStream(name.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stream, nullptr);
        EXPECT_NE(output.find("WARNING (sound): "), std::string::npos) << output;
        EXPECT_NE(output.find("\"" + name + "\""), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
}

// With no audio device the stream still plays, silent, on the wall clock: positions, pause, seek
// and the end of the stream behave as with a device.
TEST_F(SoundTest, WithoutADeviceTheStreamPlaysOnTheWallClock)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    const bool device = sound::init(sound::SAMPLE_RATE, 32, 0);
    const std::string output = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(device);
    EXPECT_NE(output.find("WARNING (sound): "), std::string::npos) << output;

    sound::Stream* stream = open("sweep.mp3");
    ASSERT_NE(stream, nullptr);
    sound::setPosition(stream, 500);
    const std::int64_t started = platform::performanceCounter();
    sound::play(stream);
    platform::sleepMs(300);
    const int playing = sound::position(stream);
    const double elapsed = millisecondsSince(started);
    EXPECT_GE(playing, 500 + 300);
    EXPECT_LE(playing, 500 + elapsed + 1);

    sound::setAllPaused(true);
    const int pausedAt = sound::position(stream);
    platform::sleepMs(100);
    EXPECT_EQ(sound::position(stream), pausedAt);
    sound::setAllPaused(false);
    platform::sleepMs(100);
    EXPECT_GE(sound::position(stream), pausedAt + 100);

    sound::setPosition(stream, SWEEP_MS - 50);
    platform::sleepMs(100);
    EXPECT_EQ(sound::position(stream), SWEEP_MS);
}

}  // namespace

namespace {

// The outline the editor draws: per millisecond the loudest sample, in the upper 16 bits.
TEST_F(SoundTest, EnvelopeKeepsThePeakOfEveryUnit)
{
    sound::Stream* stream = open("tones.mp3");
    ASSERT_NE(stream, nullptr);
    const std::vector<std::uint32_t> outline = sound::envelope(stream, 1000, 3000);
    ASSERT_EQ(outline.size(), 3000u);
    const double loud = LOUD * 32767.0;
    for (std::size_t unit = 800; unit < 2000; ++unit) {  // the 1000 Hz and 3000 Hz tones: a period or more per unit
        const int peak = static_cast<std::int16_t>(outline[unit] >> 16);
        ASSERT_NEAR(std::abs(peak), loud, 0.1 * loud) << "unit " << unit;
        ASSERT_EQ(outline[unit] & 0xFFFFu, 0u);
    }
    for (std::size_t unit = 2200; unit < 3000; ++unit)
        ASSERT_EQ(outline[unit], 0u) << "past the sound, unit " << unit;
    EXPECT_TRUE(sound::envelope(nullptr, 1000, 3000).empty());
    EXPECT_TRUE(sound::envelope(stream, 0, 3000).empty());
}

}  // namespace

namespace {

// A stream holds its file, not its sound: the frames are decoded as they are played. A read from
// any frame, after any other read, must hand out exactly the sound a decode from the start has
// there, or seeks and the skips that keep the music on the clock would change what is heard.
TEST_F(SoundTest, ReadingFromAnyFrameGivesTheSoundOfAWholeDecode)
{
    // A mono file's sound is exact only up to a step of rounding: after a seek the decoder's
    // mono-to-stereo output differs from a decode from the start by one in a few samples.
    const struct {
        const char* file;
        int tolerance;
    } cases[] = {{"sweep.mp3", 0}, {"mono.mp3", 1}};
    for (const auto& [file, tolerance] : cases) {
        SCOPED_TRACE(file);
        const std::string path = folder + "/" + file;
        const sound::DecodedAudio whole = sound::decodeMp3(path);
        ASSERT_TRUE(whole.problem.empty()) << whole.problem;
        const std::int64_t frames = static_cast<std::int64_t>(whole.samples.size() / 2);
        std::vector<unsigned char> bytes;
        std::string problem;
        ASSERT_TRUE(sound::readMp3File(path, bytes, problem)) << problem;
        sound::Mp3Reader reader(bytes);
        ASSERT_EQ(reader.length(), frames);

        // Backwards and forwards, on and around MP3 frame edges, at the start and the end, and
        // straight on from where the last read ended.
        const std::int64_t firsts[] = {frames / 2, 0,    1,          1151,       1152,      1153,  40000, 5 * 1152 - 7,
                                       41000,      1000, frames - 3, frames - 1, frames / 3, 12345, 12345 + 700};
        std::vector<std::int16_t> piece(2 * 700);
        for (std::int64_t first : firsts) {
            SCOPED_TRACE(first);
            std::fill(piece.begin(), piece.end(), std::int16_t{0x5555});
            const std::int64_t expected = std::min<std::int64_t>(700, frames - first);
            ASSERT_EQ(reader.read(first, piece.data(), 700), expected);
            ASSERT_TRUE(std::equal(piece.begin(), piece.begin() + 2 * expected, whole.samples.begin() + 2 * first,
                                   [tolerance = tolerance](int read, int decoded) { return std::abs(read - decoded) <= tolerance; }));
        }
        EXPECT_EQ(reader.read(frames, piece.data(), 700), 0);
        EXPECT_TRUE(reader.problem().empty()) << reader.problem();
    }
}

}  // namespace

namespace {

// A damaged file (from the MP3 fuzzer) whose frame index does not lead where its sound is: seeks
// by the index land elsewhere. It is played from its whole decode, so the device is handed, from
// any position, the frames the decode has there.
TEST_F(SoundTest, AFileWhoseIndexMisleadsPlaysItsDecodedSound)
{
    const std::string path = "tests/sound/files/misleading-index.mp3";  // from the repository's root
    const sound::DecodedAudio whole = sound::decodeMp3(path);
    ASSERT_TRUE(whole.problem.empty()) << whole.problem;
    std::vector<unsigned char> bytes;
    std::string problem;
    ASSERT_TRUE(sound::readMp3File(path, bytes, problem)) << problem;
    EXPECT_FALSE(sound::surveyMp3(bytes, [](const std::int16_t*, std::int64_t) {}).decodesAsItPlays);

    sound::Stream* stream = sound::openStream(path.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    ASSERT_NE(stream, nullptr);
    opened.push_back(stream);
    sound::play(stream);
    for (int target : {100, 20, 60}) {
        SCOPED_TRACE(target);
        deviceTap::startRecording(64, 64 * 2048);
        sound::setPosition(stream, target);
        const std::int64_t sought = platform::performanceCounter();
        platform::sleepMs(120);
        const deviceTap::Recording recording = deviceTap::recording();
        const deviceTap::Request* first = deviceTap::firstRequestAfter(recording, sought);
        ASSERT_NE(first, nullptr);
        const std::vector<std::int16_t> handed = soundOf(recording, *first);
        const std::size_t from = static_cast<std::size_t>(2 * frameOf(target));
        const std::size_t count = std::min(handed.size(), whole.samples.size() - from);
        ASSERT_GT(count, 0u);
        EXPECT_TRUE(std::equal(handed.begin(), handed.begin() + static_cast<std::ptrdiff_t>(count), whole.samples.begin() + static_cast<std::ptrdiff_t>(from)));
    }
}

}  // namespace
