// Entry point of the capture program: renders the show off-screen into an MP4 video with the
// song's sound. Bad input gives one message on standard error and status 2 with nothing written;
// a stop by Ctrl+C, SIGTERM or SIGHUP finishes the file with the frames drawn and gives status 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/BatchProcess.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/QuitSignals.h"
#include "platform/Trace.h"
#include "platform/video/SoundTrack.h"
#include "platform/video/VideoEncoder.h"
#include "show/CommandLine.h"
#include "runtime/ShowConstants.h"
#include "show/OfflineShow.h"
#include "show/ShowDescription.h"
#include "show/ShowFiles.h"
#include "show/capture/CaptureSegments.h"
#include "show/capture/ShowCapture.h"
#include "platform/video/VideoJoin.h"

using namespace tavoFramework;

namespace {

constexpr int badInput = 2;
constexpr int failure = 1;

int refuse(const std::string& why)
{
    std::fprintf(stderr, "tavoFrameworkCapture: %s (try --help)\n", why.c_str());
    return badInput;
}

// One line on standard error, status 2: input that a join cannot use.
int refuseJoin(const std::string& why)
{
    std::fprintf(stderr, "tavoFrameworkCapture: %s; nothing joined\n", why.c_str());
    return badInput;
}

// Joins the segments into the output (in the resources folder, entered; segment names are
// absolute): the checks, then the copy of their pictures and the song's sound over the whole.
int join(const std::vector<CaptureSegment>& segments, const std::string& output, const std::string& show)
{
    const CaptureSegment& first = segments.front();
    if (first.show != show)
        return refuseJoin("the segments were drawn from another show than the one in the resources folder");
    OfflineShow music(first.framesPerSecond);
    music.loadMusic();
    const int rate = first.framesPerSecond;
    platform::SoundTrack::Source track;
    if (!music.music().empty()) {
        track.samples = music.music().data();
        track.frames = static_cast<std::int64_t>(music.music().size() / 2);
    }
    // The sound from the first segment's first frame on, as one capture of the whole range has it.
    track.start = platform::soundFrameAtPicture(first.firstFrame, rate);
    std::vector<std::string> parts;
    for (const CaptureSegment& segment : segments)
        parts.push_back(segment.path);
    std::int64_t pictures = 0;
    std::string error;
    if (!platform::joinVideoFiles(output, parts, rate, track, pictures, error)) {
        std::fprintf(stderr, "tavoFrameworkCapture: %s; nothing written\n", error.c_str());
        return failure;
    }
    std::fprintf(stderr, "tavoFrameworkCapture: %s holds %lld frames (%.3f s) from %zu segments\n", output.c_str(),
                 static_cast<long long>(pictures), static_cast<double>(pictures) / rate, segments.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc, argv, options, error))
        return refuse(error);
    if (options.help) {
        std::fputs(commandLineUsage(ShowProgram::Capture, "tavoFrameworkCapture").c_str(), stdout);
        return 0;
    }
    // Without --resources, the show's own search: ./resources, else beside the program, else the
    // installed show.
    bool installed = false;
    if (options.resources.empty()) {
        const std::string program = platform::programFolder();
        const platform::ResourceSearch search = platform::findResourceFolder(
            platform::workingDirectory(), program, platform::installedResourceFolders(program));
        if (search.folder.empty()) {
            std::string tried;
            for (const std::string& folder : search.tried)
                tried += (tried.empty() ? "" : ", ") + folder;
            return refuse("no resources folder found (looked in " + tried + "); --resources names one");
        }
        options.resources = search.folder;
        installed = search.installed;
    }
    if (!options.resetUserData && !platform::VideoEncoder::checkOutput(options.output, error))
        return refuse(error);
    // The segments of a join are read and checked before anything else is done.
    std::vector<CaptureSegment> segments;
    if (options.join) {
        for (const std::string& path : options.segments) {
            CaptureSegment& segment = segments.emplace_back();
            if (!readCaptureSegment(path, segment, error))
                return refuseJoin(error);
        }
        if (!orderCaptureSegments(segments, error))
            return refuseJoin(error);
        for (CaptureSegment& segment : segments)
            segment.path = std::filesystem::absolute(segment.path).string();
    }
    // The show opens its files relative to its resources folder; the output stays where it was named.
    options.output = std::filesystem::absolute(options.output).string();
    if (!platform::enterResourceFolder(options.resources, error))
        return refuse(error);
    // An installed show is captured with the user's own copy of the sync file, when there is one.
    const ShowFiles files = ShowFiles::forEnteredResources(installed);
    ShowFiles::choose(files);
    if (options.resetUserData) {
        std::string message;
        const bool reset = files.resetUserData(message);
        std::fprintf(reset ? stdout : stderr, "tavoFrameworkCapture: %s\n", message.c_str());
        return reset ? 0 : failure;
    }
    if (files.playedSyncFile == files.savedSyncFile && files.userData)
        std::fprintf(stderr, "tavoFrameworkCapture: playing your edited sync file %s (--reset-user-data goes back to "
                             "the installed one)\n", files.playedSyncFile.c_str());

    // --debug adds the INFO lines (and the notes) to the warnings the capture always prints.
    TraceSettings trace = OfflineShow::traceSettings;
    if (options.debug || platform::debugOutputShown()) {
        platform::showDebugOutput(true);
        trace.maxLevel = INFO;
    }
    Trace::configure(trace);
    if (options.join || options.noAudio)
        options.show = showIdentity(files.playedSyncFile);
    if (options.join) {
        platform::catchQuitSignals();  // a stopped join removes its temporary file
        return join(segments, options.output, options.show);
    }

    OfflineShow show(options.framesPerSecond);
    show.loadMusic();
    // A made show ends where its description says, a few seconds after its music has faded.
    ShowDescription description;
    if (options.to < 0 && readShowDescription(showDescriptionFile, description, error) && description.endSeconds > 0)
        options.to = std::min(description.endSeconds, double(SHOW_END_SECONDS));
    else if (!error.empty())
        std::fprintf(stderr, "tavoFrameworkCapture: WARNING: %s; the video ends with the music\n", error.c_str());
    error.clear();
    if (!resolveCaptureRange(options, show.musicSeconds(), error))
        return refuse(error);

    platform::catchQuitSignals();
    platform::returnLargeBlocksWhenFreed();
    platform::drawOffScreen();
    if (!show.open(options.width, options.height, error)) {
        std::fprintf(stderr, "tavoFrameworkCapture: %s\n", error.c_str());
        return failure;
    }
    const CaptureResult result = captureShow(show, options, false);
    const double seconds = static_cast<double>(result.framesWritten) / options.framesPerSecond;
    if (!result.written) {
        std::fprintf(stderr, "tavoFrameworkCapture: %s; nothing written\n", result.error.c_str());
        return failure;
    }
    if (result.stopped) {
        std::fprintf(stderr, "tavoFrameworkCapture: stopped; %s holds %lld of %lld frames (%.3f s)\n",
                     options.output.c_str(), static_cast<long long>(result.framesWritten),
                     static_cast<long long>(result.framesWanted), seconds);
        return failure;
    }
    std::fprintf(stderr, "tavoFrameworkCapture: %s holds %lld frames (%.3f s)\n", options.output.c_str(),
                 static_cast<long long>(result.framesWritten), seconds);
    return 0;
}
