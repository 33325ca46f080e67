// Entry point of the show: the command line, then start-up in order (resources, trace, launcher,
// window, sound, controllers, layers, loading), the main loop, and the shut-down. Without options
// the launcher asks for the size and mode. The result is 0, also after SIGTERM, SIGINT or SIGHUP,
// which take the normal shut-down from any state; 1 when there is no resources folder or no
// display; 2 for a bad command line or a --resources folder that cannot be entered (one line on
// standard error, nothing opened).
// TAVO_START_GATE (1 or 0) is the one difference between the two show programs built from this
// file; TAVO_EDITOR 1 makes the editor program: an editor attached, the launcher windowed at first.
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "editor/Sync_Editor.h"
#include "platform/launcher/Launcher.h"
#include "platform/DebugOutput.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/QuitSignals.h"
#include "platform/audio/Sound.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "show/CommandLine.h"
#include "show/Show.h"
#include "show/ShowDescription.h"
#include "show/ShowEditor.h"
#include "show/ShowFiles.h"
#include "show/ShowStartup.h"

using namespace tavoFramework;

namespace {

constexpr const char* windowTitle = "oru";
constexpr int badCommandLine = 2;
constexpr ShowProgram thisProgram = TAVO_EDITOR ? ShowProgram::Editor : ShowProgram::Show;
constexpr int endWithMusicGraceMs = 250;  // the device's buffer, heard after the last sound is handed out

// Once, on standard error, when the user's copy of the sync file is in play: which file the show
// plays, and where the editor saves.
void sayPlayedSyncFile(const std::string& program, const ShowFiles& files)
{
    const std::string played = platform::filePath(files.playedSyncFile.c_str());
    if (files.playedSyncFile == files.savedSyncFile)
        std::fprintf(stderr, "%s: playing your edited sync file %s (--reset-user-data goes back to the installed one)\n",
                     program.c_str(), played.c_str());
    else if (TAVO_EDITOR)
        std::fprintf(stderr, "%s: playing the installed sync file %s; saves go to %s\n", program.c_str(),
                     (platform::workingDirectory() + "/" + played).c_str(), files.savedSyncFile.c_str());
}

int refuse(const std::string& program, const std::string& why)
{
    std::fprintf(stderr, "%s: %s (try --help)\n", program.c_str(), why.c_str());
    return badCommandLine;
}

// Steps from opening the music to stopping it: everything that needs the demo window's context.
// The music decodes on a worker thread while the layers load behind the loading picture; without
// a stream the show runs silent.
void playShow(Show& show, const CommandLine& options)
{
    std::shared_future<sound::Stream*> opening = startSoundInBackground(options.audioDevice).share();
    // The editor's waveform is read from the music, on a worker of its own once the music is open.
    std::future<std::vector<std::uint32_t>> waveform;
    if (TAVO_EDITOR)
        waveform = std::async(std::launch::async, [opening] { return showWaveform(opening.get()); });

    // The texture manager lives until the main loop's end, the controllers and the music until the show's.
    Demo& demo = show.demo();
    show.prepare(TAVO_START_GATE != 0);
    show.load();
    warmUpShow(demo);
    show.takeMusic(opening.get());
    if (options.start >= 0)
        demo.setStartTime(static_cast<float>(options.start));
    // A made show ends after its music (the editor holds there).
    endShowAsDescribed(demo);
    if (options.endWithMusic && show.music().stream)
        demo.setEndTime(static_cast<std::uint32_t>(sound::lastSound(show.music().stream) + endWithMusicGraceMs));
    demo.setWindowTitle(windowTitle);  // the read-outs of F10 and Enter give it back when let go
    if (TAVO_EDITOR) {
        demo.setHoldAtEnd(true);  // an author's work goes on past the show's end
        demo.setHoldPictureWhenPaused(true);  // a paused frame can be judged, and shows every edit
        std::unique_ptr<Sync_Editor> editor = makeShowEditor(demo, waveform.get(), windowTitle);
        const ShowFiles& files = ShowFiles::current();
        std::string error;
        if (!files.makeFolders(error))
            Trace::write(WARNING, "editor", "%s; saves and snapshots will fail", error.c_str());
        editor->placeFiles(files.savedSyncFile, files.editorFolder, files.playedSyncFile);
        demo.attachEditor(std::move(editor));
    }
    if (options.watchesFiles(thisProgram))
        demo.watchFolders(showWatchedFolders());
    show.play();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = programName(argv[0], "tavoFrameworkTestFinal");
    // The options of this run; none given: the launcher decides, and the show runs its whole length.
    CommandLine options;
    std::string error;
    if (!parseCommandLine(thisProgram, argc, argv, options, error))
        return refuse(program, error);
    if (options.help) {
        std::fputs(commandLineUsage(thisProgram, program).c_str(), stdout);
        return 0;
    }
    if (options.debug)
        platform::showDebugOutput(true);
    if (options.listAudioDevices || !options.audioDevice.empty()) {
        const std::vector<std::string> devices = sound::outputDevices();
        if (options.listAudioDevices) {
            for (const std::string& device : devices)
                std::printf("%s\n", device.c_str());
            if (devices.empty())
                std::fprintf(stderr, "%s: no audio output devices\n", program.c_str());
            return 0;
        }
        bool known = false;
        for (const std::string& device : devices)
            known = known || device == options.audioDevice;
        if (!known)
            return refuse(program, "no audio output device is named '" + options.audioDevice +
                                       "'; --list-audio-devices lists them");
    }
    if (!options.resources.empty() && !platform::enterResourceFolder(options.resources, error))
        return refuse(program, error);

    Show show;

    platform::catchQuitSignals();
    platform::returnLargeBlocksWhenFreed();
    bool installed = false;
    if (options.resources.empty() && !platform::enterResourceFolder(&installed))
        return 1;
    // An installed show plays (and the editor saves) the user's own copy of the sync file.
    const ShowFiles files = ShowFiles::forEnteredResources(installed);
    ShowFiles::choose(files);
    if (options.resetUserData) {
        std::string message;
        const bool reset = files.resetUserData(message);
        std::fprintf(reset ? stdout : stderr, "%s: %s\n", program.c_str(), message.c_str());
        return reset ? 0 : 1;
    }
    if (files.userData)
        sayPlayedSyncFile(program, files);
    Trace::configure({INFO, TRACE_DEBUGGER, ERROR});
    Trace::write(INFO, "trace", "Trace started");
    Trace::write(INFO, "trace", "Enabled quit on trace level: %d", static_cast<int>(Trace::quitLevel));

    if (!platform::openDisplay())
        return 1;
    // The editor program keeps a launcher memory of its own, and starts windowed without one.
    const char* const memory = TAVO_EDITOR ? LauncherState::editorMemory : LauncherState::showMemory;
    LauncherResult launch;
    if (options.skipsLauncher()) {
        launch = Launcher::remembered(TAVO_EDITOR == 0, memory);
        if (options.width > 0) {
            launch.width = options.width;
            launch.height = options.height;
        }
        launch.fullscreen = options.fullscreen || (!options.window && launch.fullscreen);
    } else {
        launch = Launcher::show(TAVO_EDITOR == 0, memory);
    }
    // A quit signal in the launcher skips the show, but not the shut-down below.
    const bool quitSignalled = platform::quitRequested();
    if (launch.cancelled && !quitSignalled)
        return 0;
    const bool play = !launch.cancelled && !quitSignalled;

    // Without a window and its GL context nothing can be drawn: the show then ends at once, as it
    // does after its main loop (the window reports why on standard error).
    if (play && show.openWindow(windowTitle, launch.width, launch.height, launch.fullscreen))
        playShow(show, options);

    show.demo().setState(DEMO_QUIT);
    show.closeWindow();
    if (Trace::outputMode == TRACE_FILE && Trace::file) {
        std::fclose(Trace::file);
        Trace::file = nullptr;
    }
    Trace::write(INFO, "trace", "Trace stopped.");
    return 0;
}
