// Writes the fuzz targets' starting inputs with the project's own writers, one folder per target:
//   make_fuzz_seeds OUTPUT_FOLDER
// sync_file:  the show's sync file (the choreography through saveFile) and a small list of three
//             controllers using every curve and endpoint mode;
// time_codes: the prompter's time-code text from the score, alone and followed by a strip of the
//             dots picture (layout in fuzz_time_codes.cpp);
// picture:    small RGB and RGBA PNG files from the content tools' picture writer;
// mp3:        a tenth of a second of tones encoded by the content tools' encoder at 44.1 and 48 kHz;
// lrc:        the score's sung lines as LRC with line times, and as enhanced LRC with a time per
//             syllable, with tags;
// ultrastar:  the score's sung notes as an UltraStar text, one note per syllable.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sync/Sync_ControllerList.h"
#include "tools/lib/Choreography.h"
#include "tools/lib/ContentFiles.h"
#include "tools/lib/FontFace.h"
#include "tools/lib/KaraokeSheet.h"
#include "tools/lib/Mp3Encoder.h"
#include "tools/lib/PngImage.h"
#include "tools/lib/Score.h"
#include "tools/lib/TimedLyrics.h"

using namespace tavoFramework;

namespace {

bool fail(const std::string& what)
{
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
    return false;
}

bool writeSyncSeeds(const std::string& folder, const Score& score)
{
    Choreography choreography;
    std::string error;
    if (!Choreography::load(TAVO_SOURCE_DIR "/tools/score/choreography.txt", score, choreography, error))
        return fail(error);
    Sync_ControllerList show;
    choreography.apply(show);

    Sync_ControllerList small;
    for (int c = 0; c < 3; ++c) {
        Sync_Controller* controller = small.findOrCreate(("Seed: controller " + std::to_string(c)).c_str());
        for (int k = 0; k <= 4 * c; ++k)
            controller->addKey(0.5f * static_cast<float>(k), static_cast<float>(k % 3) / 2.0f);
        for (int s = 0; s < controller->segmentCount(); ++s) {
            controller->segment(s).curve = SYNC_LINEAR + s % 4;
            controller->segment(s).ends = SYNC_VALVAL + s % 7;
        }
    }
    return show.saveFile((folder + "/show.dat").c_str()) && small.saveFile((folder + "/small.dat").c_str());
}

bool writeTimeCodeSeeds(const std::string& folder, const Score& score)
{
    KaraokeSheet sheet;
    std::string error;
    if (!sheet.build(score, FontFace::sansBold, error))
        return fail(error);
    const std::string text = sheet.timeCodes();

    // The first lines, then the top 100 rows and left 256 columns of the dots picture, one byte a pixel.
    std::string head;
    for (std::size_t start = 0, lines = 0; start < text.size() && lines < 12; ++lines) {
        const std::size_t end = text.find('\n', start);
        head += text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    const PngImage dots = sheet.dots();
    std::string withDots = head;
    withDots += '\0';
    withDots += static_cast<char>(255);  // 256 pixels wide
    withDots += static_cast<char>(0);    // 1 byte a pixel
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 256; ++x)
            withDots += static_cast<char>(dots.pixel(x, y)[0]);
    return writeContentFile(folder + "/timecodes.txt", text) && writeContentFile(folder + "/head-and-dots", withDots);
}

bool writePictureSeeds(const std::string& folder)
{
    for (int channels : {3, 4}) {
        const int width = channels == 3 ? 5 : 16, height = channels == 3 ? 3 : 12;
        PngImage picture(width, height, channels);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    picture.pixel(x, y)[c] = static_cast<std::uint8_t>((x * 40 + y * 20 + c * 70) % 256);
        if (!writeContentFile(folder + "/rgb" + (channels == 4 ? "a" : "") + ".png", picture.encode()))
            return false;
    }
    return true;
}

bool writeMp3Seeds(const std::string& folder)
{
    for (int rate : {44100, 48000}) {
        StereoAudio audio(rate, static_cast<std::size_t>(rate / 10));
        for (std::size_t n = 0; n < audio.frames(); ++n) {
            audio.left[n] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / rate));
            audio.right[n] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 660.0 * static_cast<double>(n) / rate));
        }
        std::vector<std::uint8_t> mp3;
        std::string error;
        if (!Mp3Encoder::encode(audio, mp3, error))
            return fail(error);
        if (!writeContentFile(folder + "/tones-" + std::to_string(rate) + ".mp3", mp3))
            return false;
    }
    return true;
}

bool writeLyricsSeeds(const std::string& lrcFolder, const std::string& ultraStarFolder, const Score& score)
{
    std::string lines = "[ti:Say My Tirrel]\n[ar:Veltrin]\n[offset:+20]\n", words = lines;
    std::string notes = "#TITLE:Say My Tirrel\n#ARTIST:Veltrin\n#BPM:" + std::to_string(score.tempo) + "\n#GAP:0\n";
    for (const ScoreLine& line : score.lines) {
        lines += "[" + lyrics::lrcTimeText(score.seconds(line.notes.front().start)) + "]" + line.text() + "\n";
        words += "[" + lyrics::lrcTimeText(score.seconds(line.notes.front().start)) + "]";
        for (const ScoreNote& note : line.notes) {
            const bool continues = note.syllable.back() == '-';
            const std::string syllable = continues ? note.syllable.substr(0, note.syllable.size() - 1) : note.syllable + " ";
            words += "<" + lyrics::lrcTimeText(score.seconds(note.start)) + ">" + syllable;
            // UltraStar counts quarter beats of its BPM.
            notes += ": " + std::to_string(std::lround(note.start * 4)) + " " + std::to_string(std::lround(note.length * 4)) +
                     " " + std::to_string(note.pitch) + " " + syllable + "\n";
        }
        words += "\n";
        notes += "- " + std::to_string(std::lround((line.notes.back().start + line.notes.back().length) * 4)) + "\n";
    }
    notes += "E\n";
    return writeContentFile(lrcFolder + "/lines.lrc", lines) && writeContentFile(lrcFolder + "/words.lrc", words) &&
           writeContentFile(ultraStarFolder + "/song.txt", notes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code created;
    for (const char* target : {"sync_file", "time_codes", "picture", "mp3", "lrc", "ultrastar"})
        std::filesystem::create_directories(out + "/" + target, created);
    Score score;
    std::string error;
    if (!Score::load(TAVO_SOURCE_DIR "/tools/score/song.txt", score, error))
        return fail(error), 1;
    const bool written = writeSyncSeeds(out + "/sync_file", score) && writeTimeCodeSeeds(out + "/time_codes", score) &&
                         writePictureSeeds(out + "/picture") && writeMp3Seeds(out + "/mp3") &&
                         writeLyricsSeeds(out + "/lrc", out + "/ultrastar", score);
    return written ? 0 : 1;
}
