// The MP3 decoder: any bytes either decode to whole stereo frames within the longest stream, or
// give nothing with the reason said; and a file that plays as it is decoded can be read from any
// frame of its sound within bounds.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/SoundDecoder.h"
#include "tests/fuzz/FuzzInput.h"

using namespace tavoFramework;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = tavoFuzz::scratchPath("-music.mp3");
    tavoFuzz::writeInput(path, data, size);

    const sound::DecodedAudio audio = sound::decodeMp3(path);
    tavoFuzz::check(audio.samples.size() % 2 == 0, "decoded samples are not whole stereo frames");
    tavoFuzz::check(audio.samples.size() <= static_cast<std::size_t>(sound::MAX_STREAM_FRAMES) * 2,
                    "decoded more than the longest stream");
    tavoFuzz::check(!audio.samples.empty() || !audio.problem.empty(), "nothing decoded and no reason given");

    const std::int64_t frames = static_cast<std::int64_t>(audio.samples.size() / 2);
    const std::vector<unsigned char> file(data, data + size);
    const sound::Mp3Survey survey = sound::surveyMp3(file, [](const std::int16_t*, std::int64_t) {});
    tavoFuzz::check(survey.frames == frames, "the survey's decode and the whole decode differ in length");
    if (!survey.decodesAsItPlays)
        return 0;  // played from its whole decode

    // Reads at a few places chosen from the input's own bytes, backwards and forwards, as playing
    // and seeking make them, hand out no more than asked, and no more than asked goes into the
    // piece. (The sound after a seek is checked against the whole decode for well-made files, in
    // the sound tests: in a damaged file that passed the survey a read after a seek may differ, or
    // end early, where the player then hands out silence.)
    sound::Mp3Reader& reader = *survey.reader;
    std::vector<std::int16_t> piece(2 * 1500 + 2, 0x5A5A);
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        const std::int64_t first = (static_cast<std::int64_t>(data[i]) * 7919 + static_cast<std::int64_t>(i) * 1152) % frames;
        const std::int64_t wanted = std::min<std::int64_t>(1500, frames - first);  // as the player asks
        const std::int64_t count = reader.read(first, piece.data(), wanted);
        tavoFuzz::check(count >= 0 && count <= wanted, "a read handed out more than asked");
        tavoFuzz::check(piece[2 * 1500] == 0x5A5A && piece[2 * 1500 + 1] == 0x5A5A, "a read wrote past its piece");
    }
    return 0;
}
