// Every input is read and checked before anything is written; the MP3 encoding, the longest step,
// runs on a thread of its own while the pictures and the choreography are made.
#include "tools/lib/ShowMaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <system_error>

#include "platform/Files.h"
#include "platform/video/SoundFileDecoder.h"
#include "show/ShowDescription.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"
#include "tools/lib/Choreography.h"
#include "tools/lib/ContentFiles.h"
#include "tools/lib/FontFace.h"
#include "tools/lib/KaraokeSheet.h"
#include "tools/lib/Mp3Encoder.h"
#include "tools/lib/MusicAnalysis.h"
#include "tools/lib/ShowPictures.h"
#include "tools/lib/SongChoreography.h"
#include "tools/lib/TimedLyrics.h"

namespace tavoFramework {

namespace {

namespace fs = std::filesystem;

// Reading stops one byte past this limit, so a file of exactly 4 MiB is accepted and a longer one
// is refused without reading the rest of it.
const std::size_t largestLyrics = 4 * 1024 * 1024;  // bytes; a song's lyrics are a few kilobytes
const float silence = 1e-4f;                        // -80 dBFS: quieter than any music

// "mm:ss.xx" of `seconds`, as LRC writes times.
std::string minutesAndSeconds(double seconds)
{
    char text[32];
    // Rounding to whole hundredths before splitting keeps the three fields consistent: 59.996 s
    // gives 6000 hundredths, printed "01:00.00" and not "00:59.100".
    const long hundredths = std::lround(seconds * 100.0);
    std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

// Each step stores its output in a member for the steps after it. An instance is used for one run
// only, through ShowMaker::make.
class Making {
public:
    Making(const MakeShowOptions& options, std::FILE* progress, std::FILE* warnings)
        : options(options), progress(progress), warnings(warnings)
    {
    }

    // Every reading step returns false after bad() has filled `result`, and the || chain stops at
    // the first failure. So nothing is written unless every input has been read and checked.
    // write() then records any failure of its own in `result`.
    MakeShowResult run()
    {
        MakeShowResult result;
        if (!checkOutput(result) || !readLyrics(result) || !readMusic(result) || !layOutLyrics(result) ||
            !analyseMusic(result))
            return result;
        write(result);
        return result;
    }

private:
    bool bad(MakeShowResult& result, const std::string& file, int line, const std::string& what)
    {
        result.status = MakeShowResult::BadInput;
        result.message = file + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : "") + what;
        return false;
    }

    // A progress line, after the seconds taken so far.
    void say(const std::string& what)
    {
        if (!progress)
            return;
        // Measured from `started`, which is set when Making is constructed, so it also counts the
        // time spent reading the inputs.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(progress, "[%5.1f s] %s\n", elapsed, what.c_str());
        std::fflush(progress);
    }

    bool checkOutput(MakeShowResult& result)
    {
        std::error_code error;
        // If the existence check itself fails, exists() returns false and the check passes;
        // write() tests for the folder again before it renames.
        if (fs::exists(options.output, error) && !options.force)
            return bad(result, options.output, 0, "exists already; --force replaces it");
        return true;
    }

    bool readLyrics(MakeShowResult& result)
    {
        std::ifstream in(options.lyrics, std::ios::binary);
        if (!in)
            return bad(result, options.lyrics, 0, "cannot be opened");
        // The buffer is one byte larger than the limit, so a gcount above the limit means the file
        // is longer than allowed.
        std::string text(largestLyrics + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > largestLyrics)
            return bad(result, options.lyrics, 0, "is too large for timed lyrics");
        LyricProblem problem;
        if (!lyrics::read(text, timed, problem))
            return bad(result, options.lyrics, problem.line, problem.message);
        // Skipped lines are only reported; they do not stop the run.
        for (const LyricProblem& skipped : timed.skipped)
            if (warnings)
                std::fprintf(warnings, "%s: line %d: %s; skipped\n", options.lyrics.c_str(), skipped.line, skipped.message.c_str());
        std::size_t syllables = 0;
        for (const LyricLine& line : timed.lines)
            syllables += line.syllables.size();
        say("read the lyrics: " + std::to_string(timed.lines.size()) + " lines, " + std::to_string(syllables) + " syllables");
        return true;
    }

    bool readMusic(MakeShowResult& result)
    {
        std::string error;
        audio = StereoAudio();
        audio.sampleRate = ShowMaker::sampleRate;
        // Both channels are decoded at the show's fixed rate, so `frames() / sampleRate` below is
        // the music's length in seconds.
        if (!platform::decodeSoundFile(options.music, ShowMaker::sampleRate, audio.left, audio.right, error))
            return bad(result, options.music, 0, error);
        if (audio.frames() == 0 || audio.peak() < silence)
            return bad(result, options.music, 0, "holds no sound");
        musicSeconds = static_cast<double>(audio.frames()) / ShowMaker::sampleRate;
        say("decoded the music: " + minutesAndSeconds(musicSeconds));
        // A line must start before the music ends; words spread past its end are drawn in to end
        // half a second before it.
        for (LyricLine& line : timed.lines) {
            const double first = line.syllables.front().seconds, last = line.syllables.back().seconds;
            if (first >= musicSeconds)
                return bad(result, options.lyrics, line.sourceLine,
                           "is timed " + minutesAndSeconds(first) + ", past the end of the music (" + minutesAndSeconds(musicSeconds) + ")");
            // latest is never before the line's first syllable, so last - first is positive
            // whenever the rescale runs. Example: music 180 s, a line at 178 to 181 s gives latest
            // 179.5; the syllable at 181 moves to 179.5 and one at 179.5 moves to 178 + 1.5 × 1.5
            // / 3 = 178.75.
            const double latest = std::max(first, musicSeconds - 0.5);
            if (last > latest)
                for (LyricSyllable& syllable : line.syllables)
                    syllable.seconds = first + (syllable.seconds - first) * (latest - first) / (last - first);
        }
        return true;
    }

    // The lyrics as the sheet lays out a score: seconds as beats at 60 per minute, a syllable that
    // does not end its word marked with the score's hyphen, each at least a frame after the last
    // so that the prompter sings every one.
    bool layOutLyrics(MakeShowResult& result)
    {
        Score score;
        // At 60 beats per minute, one beat is one second, so syllable times can be used as note
        // starts unchanged.
        score.tempo = 60;
        double previous = -1;
        for (const LyricLine& line : timed.lines) {
            ScoreLine scoreLine;
            for (const LyricSyllable& syllable : line.syllables) {
                ScoreNote note;
                // previous carries over from line to line. Syllables at 10.00 and 10.01 s become
                // 10.00 and 10.0333 s, and a later syllable can be pushed on in turn.
                note.start = std::max(syllable.seconds, previous + 1.0 / 30.0);
                note.syllable = syllable.text + (syllable.endsWord ? "" : "-");
                previous = note.start;
                scoreLine.notes.push_back(note);
            }
            score.lines.push_back(scoreLine);
        }
        std::string error;
        // splitting can add lines, so the count is checked against the scan rows only afterwards.
        if (!KaraokeSheet::splitWideLines(score.lines, FontFace::sansBold, error))
            return bad(result, options.lyrics, 0, error);
        if (score.lines.size() > KaraokeSheet::scanRows().size())
            return bad(result, options.lyrics, 0,
                       "has more syllables than the dots picture holds: " + std::to_string(score.lines.size()) +
                           " lines of them, where it holds " + std::to_string(KaraokeSheet::scanRows().size()));
        if (!sheet.build(score, FontFace::sansBold, error))
            return bad(result, options.lyrics, 0, error);
        // Taken from the sheet and not from `timed`, so they include the shifts made above; the
        // choreography uses these times.
        firstSyllable = sheet.syllables().front().seconds;
        lastSyllable = sheet.syllables().back().seconds;
        say("laid out the lyrics: " + std::to_string(score.lines.size()) + " lines");
        return true;
    }

    bool analyseMusic(MakeShowResult& result)
    {
        std::string error;
        if (!MusicAnalysis::analyse(audio, analysis, error))
            return bad(result, options.music, 0, error);
        say("found the beat: " + std::to_string(std::lround(analysis.tempo)) + " beats per minute, " +
            std::to_string(analysis.beats.size()) + " beats, " + std::to_string(analysis.sections.size()) + " sections");
        const SongTimes times{firstSyllable, lastSyllable, musicSeconds, musicSeconds + ShowMaker::endAfterMusic};
        // The choreography text comes from the beat analysis and is parsed against an empty Score,
        // with the show's end as its limit.
        if (!Choreography::parse(songChoreography(analysis, times), Score(), choreography, error, times.showEnd))
            return bad(result, options.music, 0, "its choreography cannot be made: " + error);
        return true;
    }

    // Writes a file under the temporary folder; false (with the reason) when it cannot.
    bool put(MakeShowResult& result, const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        // Every file goes under the temporary folder; nothing touches the output path until
        // write() renames it.
        if (writeContentFile(temporary + "/" + relative, bytes))
            return true;
        result.status = MakeShowResult::CannotWrite;
        result.message = temporary + "/" + relative + ": cannot be written";
        return false;
    }

    bool put(MakeShowResult& result, const std::string& relative, const std::string& text)
    {
        return put(result, relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    bool writeFiles(MakeShowResult& result)
    {
        // The title comes from the option first, then from the lyrics' tag, then from the music
        // file's name without its extension ("/music/My Song.flac" gives "My Song").
        const std::string title = !options.title.empty() ? options.title
                                  : !timed.title.empty() ? timed.title
                                                         : fs::path(options.music).stem().string();
        const std::string artist = !options.artist.empty() ? options.artist : timed.artist;
        for (const ShowPicture& picture : pictures::all(artist, title))
            if (!put(result, picture.path, picture.image.encode()))
                return false;
        if (!put(result, "karaoke/mytirrel_timecode.txt", sheet.timeCodes()) ||
            !put(result, "karaoke/lyrics.png", sheet.lyrics().encode()) ||
            !put(result, "karaoke/dots.png", sheet.dots().encode()))
            return false;
        say("drew the pictures");

        // The choreography fills the controller list, which is then saved as the show's sync file.
        Sync_ControllerList controllers;
        choreography.apply(controllers);
        const std::string syncPath = temporary + "/" + platform::filePath(SHOW_SYNC_FILE);
        if (!controllers.saveFile(syncPath.c_str())) {
            result.status = MakeShowResult::CannotWrite;
            result.message = syncPath + ": cannot be written";
            return false;
        }
        char end[64];
        // For example, 183.25 s of music gives "end 187.250".
        std::snprintf(end, sizeof end, "end %.3f\n", musicSeconds + ShowMaker::endAfterMusic);
        const std::string description = "# The show made for this song: where it ends (seconds), its title and artist.\n" +
                                        std::string(end) + "title " + title + "\nartist " + artist + "\n";
        if (!put(result, platform::filePath(showDescriptionFile), description) ||
            !put(result, "data/tempo.txt", analysis.tempoMap()))
            return false;

        // get() waits for the encoding thread. It is called after every other file, so the drawing
        // and writing above overlap with the encoding.
        const std::vector<std::uint8_t> mp3 = encoding.get();
        // An empty vector is how the encoding task reports a failure.
        if (mp3.empty()) {
            result.status = MakeShowResult::CannotWrite;
            result.message = options.music + ": the MP3 encoder failed";
            return false;
        }
        if (!put(result, platform::filePath(showMusicFile), mp3))
            return false;
        say("encoded the music");
        return true;
    }

    void write(MakeShowResult& result)
    {
        // The MP3 is made while the other files are.
        encoding = std::async(std::launch::async, [this] {
            std::vector<std::uint8_t> mp3;
            std::string encodeError;
            if (!Mp3Encoder::encode(audio, mp3, encodeError))
                mp3.clear();
            return mp3;
        });
        std::error_code error;
        const fs::path output = fs::absolute(options.output, error);
        // The temporary folder sits beside the output with a suffix taken from the clock, for
        // example "/shows/song.making-123456789". Because it is in the same parent folder, the
        // final rename moves it without copying.
        temporary = output.string() + ".making-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000);
        if (!writeFiles(result)) {
            // A failed write removes everything written so far, so nothing is left behind.
            fs::remove_all(temporary, error);
            return;
        }
        // An existing folder (with --force) is moved aside first and removed once the new one is in place.
        const std::string old = temporary + ".old";
        // An existing output at this point normally means --force was given, since checkOutput
        // refuses it otherwise.
        const bool replacing = fs::exists(output, error);
        if (replacing)
            fs::rename(output, old, error);
        // If moving the old folder aside failed, the new folder is not moved in, and the error is
        // handled below.
        if (!error)
            fs::rename(temporary, output, error);
        if (error) {
            result.status = MakeShowResult::CannotWrite;
            result.message = options.output + ": cannot be put in place (" + error.message() + ")";
            // The old folder is moved back so the user keeps the show they had.
            if (replacing)
                fs::rename(old, output, error);
            fs::remove_all(temporary, error);
            return;
        }
        // The old folder is deleted only once the new one is in place.
        if (replacing)
            fs::remove_all(old, error);
        say("made " + output.string());
    }

    // A reference: the caller's options must outlive the run, which lasts only for the make()
    // call.
    const MakeShowOptions& options;
    std::FILE* progress;
    std::FILE* warnings;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    TimedLyrics timed;
    StereoAudio audio;
    double musicSeconds = 0;
    double firstSyllable = 0, lastSyllable = 0;
    KaraokeSheet sheet;
    MusicAnalysis analysis;
    Choreography choreography;
    std::future<std::vector<std::uint8_t>> encoding;
    std::string temporary;
};

}  // namespace

// The Making object is a temporary that lasts for this one call, and its future waits for the
// encoding thread before it is destroyed.
MakeShowResult ShowMaker::make(const MakeShowOptions& options, std::FILE* progress, std::FILE* warnings)
{
    return Making(options, progress, warnings).run();
}

}  // namespace tavoFramework
