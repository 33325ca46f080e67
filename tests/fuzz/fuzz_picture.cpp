// The picture loader: any bytes under a picture's name either decode to a picture whose every
// pixel can be read, or are refused without touching the out-values.
#include <cstdint>
#include <memory>

#include "gl/GL_TextureManager.h"
#include "tests/fuzz/FuzzInput.h"

using namespace tavoFramework;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = tavoFuzz::scratchPath("-picture.png");
    tavoFuzz::writeInput(path, data, size);

    unsigned char* pixels = nullptr;
    int width = -7, height = -7, bytesPerPixel = -7;
    if (!loadImageFile(path.c_str(), pixels, width, height, bytesPerPixel)) {
        tavoFuzz::check(pixels == nullptr && width == -7 && height == -7 && bytesPerPixel == -7,
                        "a refused picture set an out-value");
        return 0;
    }
    const std::unique_ptr<unsigned char[]> owned(pixels);
    tavoFuzz::check(width > 0 && height > 0 && bytesPerPixel > 0, "a loaded picture has no size");
    // Reads every byte, so a buffer shorter than the size it claims is caught.
    const std::size_t byteCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(bytesPerPixel);
    unsigned sum = 0;
    for (std::size_t i = 0; i < byteCount; ++i)
        sum += owned[i];
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
