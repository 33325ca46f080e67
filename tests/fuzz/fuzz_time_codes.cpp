// The prompter's time-code reader and its walk over the dots picture.
// Input: the time-code text, then optionally a NUL, one byte for the dots picture's width (value
// + 1 pixels), one for its bytes per pixel (1 to 4), and its pixels, top row first; the height is
// as many whole rows as follow (at most 600). The pixels are handed over in a buffer of exactly
// that size, so a walk that strays outside the picture is caught.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "layers/Layer_Prompter.h"
#include "tests/fuzz/FuzzInput.h"

using namespace tavoFramework;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = tavoFuzz::scratchPath("-timecode.txt");
    const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = nul ? static_cast<std::size_t>(nul - data) : size;
    tavoFuzz::writeInput(path, data, textSize);

    Layer_Prompter prompter;
    tavoFuzz::check(static_cast<bool>(prompter.readTimeCodes(path.c_str())), "an existing time-code file was not read");
    for (const Layer_Prompter::Entry& entry : prompter.entries) {
        tavoFuzz::check(std::memchr(entry.text, 0, sizeof entry.text) != nullptr, "an entry's text has no NUL");
        tavoFuzz::check(entry.text[0] == '.', "an entry's text does not begin with a full stop");
    }

    const std::size_t rest = nul ? size - textSize - 1 : 0;
    if (rest < 2)
        return 0;
    const int width = nul[1] + 1;
    const int bytesPerPixel = nul[2] % 4 + 1;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    const int height = static_cast<int>(std::min<std::size_t>((rest - 2) / rowBytes, 600));
    if (height == 0)
        return 0;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    const std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[pixelBytes]);
    std::memcpy(pixels.get(), nul + 3, pixelBytes);
    prompter.assignDots(pixels.get(), width, height, bytesPerPixel);

    for (const Layer_Prompter::Entry& entry : prompter.entries) {
        tavoFuzz::check(entry.dotX >= 0.0f && entry.dotX < static_cast<float>(width), "a dot lies outside the picture");
        tavoFuzz::check(entry.line >= 0 && static_cast<float>(entry.line) * 39.77f < static_cast<float>(height),
                        "a dot lies on a line below the picture");
    }
    // The point is placed for any show time once the dots are known.
    for (float t : {-1.0f, 0.0f, 0.5f, 60.0f, 3600.0f}) {
        prompter.update(Demo_FrameTime{t});
        tavoFuzz::check(prompter.currentEntry() >= -1 && prompter.currentEntry() < static_cast<int>(prompter.entries.size()),
                        "the current syllable lies outside the entries");
    }
    return 0;
}
