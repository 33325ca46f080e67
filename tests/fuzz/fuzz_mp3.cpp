// The MP3 decoder: any bytes either decode to whole stereo frames within the longest stream, or
// give nothing with the reason said; and reads from any frame, as playing and seeking make them,
// hand out the frames the whole decode has there.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/SoundDecoder.h"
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

    // A file that plays as it is decoded: reads at a few places chosen from the input's own bytes,
    // backwards and forwards, hand out what the whole decode has there (a mono file's sound may
    // differ by one step after a seek).
    const std::int64_t frames = static_cast<std::int64_t>(audio.samples.size() / 2);
    if (frames == 0)
        return 0;
    const std::vector<unsigned char> file(data, data + size);
    const sound::Mp3Survey survey = sound::surveyMp3(file, [](const std::int16_t*, std::int64_t) {});
    tavoFuzz::check(survey.frames == frames, "the survey's decode and the whole decode differ in length");
    if (!survey.decodesAsItPlays)
        return 0;  // played from its whole decode
    sound::Mp3Reader& reader = *survey.reader;
    std::vector<std::int16_t> piece(2 * 1500);
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        const std::int64_t first = (static_cast<std::int64_t>(data[i]) * 7919 + static_cast<std::int64_t>(i) * 1152) % frames;
        const std::int64_t wanted = std::min<std::int64_t>(1500, frames - first);  // as the player asks
        const std::int64_t count = reader.read(first, piece.data(), wanted);
        tavoFuzz::check(count == wanted, "a read within the sound stopped short");
        for (std::int64_t n = 0; n < 2 * count; ++n)
            tavoFuzz::check(std::abs(piece[static_cast<std::size_t>(n)] - audio.samples[static_cast<std::size_t>(2 * first + n)]) <= 1,
                            "a read from a frame differs from the whole decode there");
    }
    return 0;
}
