// The MP3 decoder: any bytes either decode to whole stereo frames within the longest stream, or
// give nothing with the reason said.
#include <cstdint>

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
    return 0;
}
