// Beats from aubio's tracker over the mono mix, the tempo from their spacing; the downbeats are every fourth beat from the phase
// whose beats carry the most energy just after them (where a bar's kick and chord changes land).
// Loudness per second from libebur128's short-term (3 s) measure, compared with the whole song's.
#include "tools/lib/MusicAnalysis.h"

#include <aubio/aubio.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tavoFramework {

namespace {

const uint_t hopSize = 256;
const uint_t windowSize = 1024;
const double loudAbove = 0.5;   // LU over the song's loudness that make a second loud
const double quietBelow = 5.0;  // LU under it that make a second quiet
const float silence = 1e-4f;    // -80 dBFS

bool findBeats(const StereoAudio& audio, MusicAnalysis& analysis, std::string& error)
{
    std::unique_ptr<aubio_tempo_t, void (*)(aubio_tempo_t*)> tracker(
        new_aubio_tempo("default", windowSize, hopSize, static_cast<uint_t>(audio.sampleRate)), del_aubio_tempo);
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> input(new_fvec(hopSize), del_fvec), output(new_fvec(1), del_fvec);
    if (!tracker || !input || !output) {
        error = "the beat tracker could not start";
        return false;
    }
    for (std::size_t first = 0; first + hopSize <= audio.frames(); first += hopSize) {
        for (uint_t i = 0; i < hopSize; ++i)
            input->data[i] = 0.5f * (audio.left[first + i] + audio.right[first + i]);
        aubio_tempo_do(tracker.get(), input.get(), output.get());
        if (output->data[0] != 0)
            analysis.beats.push_back({static_cast<double>(aubio_tempo_get_last_s(tracker.get())), false});
    }
    // The tempo from the median gap between the beats found: the tracker's own estimate is bound
    // to whole multiples of its hop, a few beats per minute apart.
    std::vector<double> gaps;
    for (std::size_t b = 1; b < analysis.beats.size(); ++b)
        gaps.push_back(analysis.beats[b].seconds - analysis.beats[b - 1].seconds);
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
        analysis.tempo = 60.0 / gaps[gaps.size() / 2];
    }

    double energy[MusicAnalysis::beatsPerBar] = {};
    const std::size_t span = static_cast<std::size_t>(audio.sampleRate) / 10;
    for (std::size_t b = 0; b < analysis.beats.size(); ++b) {
        const std::size_t first = static_cast<std::size_t>(analysis.beats[b].seconds * audio.sampleRate);
        energy[b % MusicAnalysis::beatsPerBar] += audio.rms(std::min(first, audio.frames()), std::min(first + span, audio.frames()));
    }
    const std::size_t phase = static_cast<std::size_t>(std::max_element(energy, energy + MusicAnalysis::beatsPerBar) - energy);
    for (std::size_t b = phase; b < analysis.beats.size(); b += MusicAnalysis::beatsPerBar)
        analysis.beats[b].downbeat = true;
    return true;
}

bool findSections(const StereoAudio& audio, MusicAnalysis& analysis, std::string& error)
{
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(2, static_cast<unsigned long>(audio.sampleRate), EBUR128_MODE_S | EBUR128_MODE_I),
        [](ebur128_state* state) { ebur128_destroy(&state); });
    if (!meter) {
        error = "the loudness meter could not start";
        return false;
    }
    const std::size_t second = static_cast<std::size_t>(audio.sampleRate);
    std::vector<float> interleaved(2 * second);
    std::vector<double> shortTerm;
    for (std::size_t first = 0; first < audio.frames(); first += second) {
        const std::size_t count = std::min(second, audio.frames() - first);
        for (std::size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = audio.left[first + i];
            interleaved[2 * i + 1] = audio.right[first + i];
        }
        double loudness = -HUGE_VAL;
        if (ebur128_add_frames_float(meter.get(), interleaved.data(), count) != EBUR128_SUCCESS ||
            ebur128_loudness_shortterm(meter.get(), &loudness) != EBUR128_SUCCESS) {
            error = "the loudness meter failed";
            return false;
        }
        shortTerm.push_back(loudness);
    }
    if (ebur128_loudness_global(meter.get(), &analysis.loudness) != EBUR128_SUCCESS) {
        error = "the loudness meter failed";
        return false;
    }

    // One stretch per run of seconds at one level; short stretches join the one before (the
    // first joins the one after) until every stretch is long enough or one is left.
    const double end = static_cast<double>(audio.frames()) / audio.sampleRate;
    std::vector<MusicSection>& sections = analysis.sections;
    for (std::size_t s = 0; s < shortTerm.size(); ++s) {
        const double relative = shortTerm[s] - analysis.loudness;
        const MusicSection::Level level = !std::isfinite(relative) || relative < -quietBelow ? MusicSection::Quiet
                                          : relative > loudAbove                             ? MusicSection::Loud
                                                                                             : MusicSection::Middle;
        const double start = static_cast<double>(s), stop = std::min(end, static_cast<double>(s + 1));
        if (!sections.empty() && sections.back().level == level)
            sections.back().end = stop;
        else
            sections.push_back({start, stop, level});
    }
    for (;;) {
        std::size_t shortest = sections.size();
        for (std::size_t s = 0; s < sections.size(); ++s)
            if (sections[s].end - sections[s].start < MusicAnalysis::shortestSection &&
                (shortest == sections.size() ||
                 sections[s].end - sections[s].start < sections[shortest].end - sections[shortest].start))
                shortest = s;
        if (shortest == sections.size() || sections.size() == 1)
            break;
        if (shortest == 0) {
            sections[1].start = sections[0].start;
        } else {
            sections[shortest - 1].end = sections[shortest].end;
        }
        sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(shortest));
        for (std::size_t s = 1; s < sections.size();)  // neighbours left at one level become one
            if (sections[s].level == sections[s - 1].level) {
                sections[s - 1].end = sections[s].end;
                sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(s));
            } else {
                ++s;
            }
    }
    return true;
}

}  // namespace

bool MusicAnalysis::analyse(const StereoAudio& audio, MusicAnalysis& analysis, std::string& error)
{
    analysis = MusicAnalysis();
    std::size_t last = audio.frames();
    while (last > 0 && std::fabs(audio.left[last - 1]) < silence && std::fabs(audio.right[last - 1]) < silence)
        --last;
    analysis.soundEnd = static_cast<double>(last) / audio.sampleRate;
    return findBeats(audio, analysis, error) && findSections(audio, analysis, error);
}

std::string MusicAnalysis::tempoMap() const
{
    std::string text = "# Tempo map of the music: \"tempo BPM\", then one line per beat: \"beat SECONDS DOWNBEAT\",\n"
                       "# DOWNBEAT 1 for the first beat of a bar, 0 for the others.\n";
    char line[64];
    std::snprintf(line, sizeof line, "tempo %.3f\n", tempo);
    text += line;
    for (const MusicBeat& beat : beats) {
        std::snprintf(line, sizeof line, "beat %.4f %d\n", beat.seconds, beat.downbeat ? 1 : 0);
        text += line;
    }
    return text;
}

}  // namespace tavoFramework
