// The editor on the show's own host: a seek moves the clock and the music, pause and play set the
// runtime's state and pause and resume the sound, and record mode reads the music's position.
#include "platform/audio/Sound.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "show/ShowEditor.h"
#include "tests/editor-logic/EditorLogicSupport.h"
#include "tests/sound/Mp3Fixture.h"

namespace tavoTest {
namespace {

class ShowEditorHost : public EditorLogicTest {
protected:
    void SetUp() override
    {
        EditorLogicTest::SetUp();
        addControllers();
        demo.setControllers(&list);
        makeEditorOn(makeShowEditorHost(demo));
    }

    Demo demo;
};

TEST_F(ShowEditorHost, SeekAndTransportMoveTheMusicToo)
{
    const std::string music = folder + "/tone.mp3";
    ASSERT_TRUE(writeMp3(music, tone(440.0, 4.0, 0.5)));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::init(sound::SAMPLE_RATE, 32, 0);
    MusicTrack track;
    track.stream = sound::openStream(music.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    track.loaded = track.stream != nullptr;
    track.file = music;
    ASSERT_TRUE(track.loaded);
    demo.setMusic(&track);

    // What a reload of the music asks: its file, and the outline of the stream playing now.
    EXPECT_EQ(editor->host->musicFile(), music);
    const auto task = editor->host->waveformTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task(), showWaveform(track.stream));

    keyDown(VK_TAB);
    click(0.025f, 0.6f);  // 2.5 s
    keyUp(VK_TAB);
    EXPECT_FLOAT_EQ(demo.clock().accumulated, 2.5f);
    EXPECT_EQ(sound::position(track.stream), 2500);
    EXPECT_EQ(editor->host->musicPosition(), 2500);

    click(0.943f, 0.89f);
    EXPECT_TRUE(sound::allPaused());
    EXPECT_EQ(demo.state(), DEMO_PAUSED);
    click(0.91f, 0.89f);
    EXPECT_FALSE(sound::allPaused());
    EXPECT_EQ(demo.state(), DEMO_PLAYING);
    sound::stop(track.stream);
    demo.setMusic(nullptr);
}

TEST_F(ShowEditorHost, WithoutMusicTheTransportStillSetsTheState)
{
    EXPECT_EQ(editor->host->musicPosition(), std::nullopt) << "no music track";
    EXPECT_EQ(editor->host->musicFile(), "");
    EXPECT_FALSE(editor->host->waveformTask());
    demo.clock().offset = 4;
    demo.clock().accumulated = 1.5f;
    EXPECT_FLOAT_EQ(editor->host->showTime(), 5.5f);
    keyDown(VK_TAB);
    click(0.025f, 0.6f);
    keyUp(VK_TAB);
    EXPECT_FLOAT_EQ(demo.clock().accumulated, 2.5f) << "a seek sets the playback, not the offset";
    click(0.943f, 0.89f);
    EXPECT_EQ(demo.state(), DEMO_PAUSED);
    click(0.91f, 0.89f);
    EXPECT_EQ(demo.state(), DEMO_PLAYING);
    EXPECT_EQ(editor->host->controllers(), &list);
}

}  // namespace
}  // namespace tavoTest
