// Each controller's lines are written in time order, and a key that would not come after the one
// before it is left out, so the text always reads back (a controller drops a key at the time of
// the one before).
#include "tools/lib/SongChoreography.h"

#include <algorithm>
#include <cstdio>

namespace tavoFramework {

namespace {

// Three values of one controller, for the quiet, middle and loud stretches.
struct LevelValues {
    float quiet, middle, loud;

    float at(MusicSection::Level level) const
    {
        return level == MusicSection::Quiet ? quiet : level == MusicSection::Loud ? loud : middle;
    }
};

class Writer {
public:
    void controller(const char* name)
    {
        text += std::string("\ncontroller \"") + name + "\"\n";
        last = -1;
    }

    void key(double seconds, float value, const char* shape = "")
    {
        if (seconds <= last + 0.002)
            return;
        char line[96];
        std::snprintf(line, sizeof line, "  key %.4fs %.3f %s\n", seconds, static_cast<double>(value), shape);
        text += line;
        last = seconds;
    }

    void endKey(float value, const char* shape = "")
    {
        char line[64];
        std::snprintf(line, sizeof line, "  key end %.3f %s\n", static_cast<double>(value), shape);
        text += line;
    }

    // A controller that holds one value from the start to the end.
    void steady(const char* name, float value)
    {
        controller(name);
        key(0, value);
        endKey(value);
    }

    // A flash falls for `fall` seconds; it is left out where it would not end before `before`.
    void flash(double seconds, float peak, double fall, double before)
    {
        if (seconds <= last + 0.002 || seconds + fall >= before - 0.002 || fall < 0.01)
            return;
        char line[96];
        std::snprintf(line, sizeof line, "  flash %.4fs %.3f %.4fs\n", seconds, static_cast<double>(peak), fall);
        text += line;
        last = seconds + fall;
    }

    std::string text;

private:
    double last = -1;  // seconds of the controller's latest key
};

}  // namespace

std::string songChoreography(const MusicAnalysis& music, const SongTimes& times)
{
    const double musicEnd = times.musicEnd;
    const double afterMusic = musicEnd + (times.showEnd - musicEnd) / 4;  // the lights settle, then the fade
    const double risen = std::min(2.0, musicEnd / 4);                     // the picture has come up out of black
    const double beat = music.tempo > 0 ? 60.0 / music.tempo : 0.5;
    const std::vector<MusicSection>& sections = music.sections;
    const std::vector<MusicBeat>& beats = music.beats;
    auto levelAt = [&](double seconds) {
        for (const MusicSection& section : sections)
            if (seconds < section.end)
                return section.level;
        return sections.empty() ? MusicSection::Middle : sections.back().level;
    };
    // Keys on each stretch's start (the first one's once the picture has risen).
    auto sectionKeys = [&](Writer& writer, const LevelValues& values, const char* shape) {
        for (std::size_t s = 0; s < sections.size(); ++s)
            writer.key(s == 0 ? risen : sections[s].start, values.at(sections[s].level), shape);
    };

    Writer out;
    out.text = "# The default choreography of a made show: the keys follow the music's beats and loudness.\n";

    out.controller("stagelight");
    out.key(0, 0.0f);
    sectionKeys(out, {0.5f, 0.75f, 1.0f}, "smoothstep");
    out.key(afterMusic, 0.4f, "smoothstep");
    out.endKey(0.0f, "smoothstep");

    out.controller("rotate stagelight");
    out.key(0, 0.0f);
    sectionKeys(out, {0.2f, 0.55f, 1.0f}, "smoothstep");
    out.key(afterMusic, 0.3f, "smoothstep");
    out.endKey(0.1f, "smoothstep");

    // The colour turns on each downbeat: a burst of change that falls away within the bar.
    out.controller("change stagelight");
    out.key(0, 0.3f);
    for (std::size_t b = 0; b < beats.size(); ++b) {
        if (!beats[b].downbeat)
            continue;
        const double next = b + MusicAnalysis::beatsPerBar < beats.size() ? beats[b + MusicAnalysis::beatsPerBar].seconds
                                                                          : beats[b].seconds + MusicAnalysis::beatsPerBar * beat;
        const double fall = std::min(2 * beat, 0.9 * (next - beats[b].seconds));
        out.flash(beats[b].seconds, LevelValues{1.2f, 2.5f, 4.0f}.at(levelAt(beats[b].seconds)), fall, afterMusic);
    }
    out.key(afterMusic, 0.3f, "smoothstep");
    out.endKey(0.1f, "smoothstep");

    out.controller("Postprocessor: fade to black");
    out.key(0, 1.0f);
    out.key(risen, 0.0f, "smoothstep");
    out.key(musicEnd, 0.0f);
    out.endKey(1.0f, "smoothstep");

    out.controller("Postprocessor: fade to white");
    out.key(0, 0.0f);
    for (std::size_t s = 1; s < sections.size(); ++s)
        if (sections[s].level == MusicSection::Loud)
            out.flash(sections[s].start, 0.6f, 2 * beat, sections[s].end);
    out.endKey(0.0f);

    // The lights pulse on the beat, harder when the music is loud; quiet stretches rest.
    out.controller("Postprocessor: brightness");
    out.key(0, 0.0f);
    for (std::size_t b = 0; b < beats.size(); ++b) {
        const MusicSection::Level level = levelAt(beats[b].seconds);
        const double next = b + 1 < beats.size() ? beats[b + 1].seconds : beats[b].seconds + beat;
        if (level != MusicSection::Quiet)
            out.flash(beats[b].seconds, level == MusicSection::Loud ? 0.1f : 0.05f, std::min(beat / 2, 0.45 * (next - beats[b].seconds)),
                      musicEnd);
    }
    out.endKey(0.0f);

    out.controller("Postprocessor: blur factor");
    out.key(0, 0.9f);
    sectionKeys(out, {0.12f, 0.0f, 0.0f}, "smoothstep");
    out.key(afterMusic, 0.15f, "smoothstep");
    out.endKey(0.15f);

    out.controller("Postprocessor: desaturation");
    out.key(0, 0.6f);
    sectionKeys(out, {0.35f, 0.0f, 0.0f}, "smoothstep");
    out.key(afterMusic, 0.25f, "smoothstep");
    out.endKey(0.25f);

    out.controller("Postprocessor: saturation");
    out.key(0, 0.0f);
    sectionKeys(out, {0.0f, 0.01f, 0.02f}, "smoothstep");
    out.key(afterMusic, 0.0f, "smoothstep");
    out.endKey(0.0f);

    // The prompter: its strip at the picture's foot, shown from just before the first syllable
    // until the music ends (it is drawn after the fade to black, so it fades on its own).
    out.steady("Karaoke: Font Scale", 0.05f);
    out.steady("Karaoke: Text Position (Y)", 0.2f);
    out.steady("Karaoke: Point Size", 0.3f);
    out.steady("Karaoke: Point Offset (Y)", 0.05f);
    out.controller("Karaoke: Text Transparency");
    const bool fadesIn = times.firstSyllable >= 1.2;
    out.key(0, fadesIn ? 0.0f : 1.0f);
    if (fadesIn) {
        out.key(times.firstSyllable - 1.0, 0.0f);
        out.key(times.firstSyllable - 0.2, 1.0f, "smoothstep");
    }
    out.key(musicEnd, 1.0f);
    out.endKey(0.0f, "smoothstep");
    return out.text;
}

}  // namespace tavoFramework
