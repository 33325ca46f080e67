// Scratch folders, PNG fixtures through the image library, and the main loop's slot drawing.
#include "tests/layers/ShowLayersSupport.h"

#include <IL/il.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/OpenGL.h"
#include "runtime/Demo.h"
#include "platform/Trace.h"

namespace tavoTest {

// The previous directory is read before anything changes, so the destructor can return there even
// if the scratch folder was never made.
ScratchFolder::ScratchFolder() : previous(tavoFramework::platform::workingDirectory())
{
    char pattern[] = "/tmp/tavo-layers-XXXXXX";
    // mkdtemp rewrites the XXXXXX in the array itself and creates the folder; on failure path
    // stays empty.
    if (!mkdtemp(pattern))
        return;
    // A folder that cannot be entered is removed at once, leaving path empty so the destructor
    // removes nothing.
    if (!tavoFramework::platform::setWorkingDirectory(pattern)) {
        std::filesystem::remove_all(pattern);
        return;
    }
    path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Going back first means the process never sits in a deleted folder.
    tavoFramework::platform::setWorkingDirectory(previous.c_str());
    if (!path.empty())
        std::filesystem::remove_all(path);
}

namespace {

void makeParentFolders(const std::string& name)
{
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
}

}  // namespace

bool writePicture(const std::string& name, int width, int height, int channels, const std::vector<std::uint8_t>& pixels)
{
    // Only 3 or 4 channels are accepted, with an exact byte count: a 2x2 RGB picture needs 2*2*3 =
    // 12 bytes.
    if ((channels != 3 && channels != 4) || pixels.size() != static_cast<std::size_t>(width) * height * channels)
        return false;
    makeParentFolders(name);
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // ilTexImage takes a non-const pointer, so the const pixels go through a local copy.
    std::vector<std::uint8_t> copy = pixels;
    bool saved = ilTexImage(width, height, 1, static_cast<ILubyte>(channels), channels == 3 ? IL_RGB : IL_RGBA,
                            IL_UNSIGNED_BYTE, copy.data()) == IL_TRUE;
    if (saved) {
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);  // the first row given is the picture's top row
        // Without this, ilSave fails when the file already exists.
        ilEnable(IL_FILE_OVERWRITE);
        saved = ilSave(IL_PNG, name.c_str()) == IL_TRUE;
    }
    ilDeleteImages(1, &image);
    return saved;
}

bool writeFlatPicture(const std::string& name, int width, int height, const std::vector<std::uint8_t>& colour)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * colour.size());
    // One copy of colour per pixel: 2x1 with {255, 0, 0} gives 6 bytes, and the colour's length
    // becomes the channel count, so any other length fails in writePicture.
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    return writePicture(name, width, height, static_cast<int>(colour.size()), pixels);
}

bool writeText(const std::string& name, const std::string& content)
{
    makeParentFolders(name);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // True only if every byte was written and fclose, which flushes, also succeeded.
    return std::fclose(file) == 0 && written;
}

ShowTraceSettings::ShowTraceSettings()
    : maxLevel(tavoFramework::Trace::maxLevel), outputMode(tavoFramework::Trace::outputMode),
      quitLevel(tavoFramework::Trace::quitLevel)
{
    tavoFramework::Trace::maxLevel = tavoFramework::INFO;
    tavoFramework::Trace::outputMode = tavoFramework::TRACE_DEBUGGER;
    tavoFramework::Trace::quitLevel = -1;
}

ShowTraceSettings::~ShowTraceSettings()
{
    tavoFramework::Trace::maxLevel = maxLevel;
    tavoFramework::Trace::outputMode = static_cast<tavoFramework::TraceOutput>(outputMode);
    tavoFramework::Trace::quitLevel = quitLevel;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Tests whether the line starts with prefix, and an empty prefix matches every line; the
        // lines x=1, y=2, x=3 with prefix x give x=1 and x=3.
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
        // After a trailing newline start reaches the size, so no empty extra line is examined.
        start = end + 1;
    }
    return found;
}

void drawSlot(tavoFramework::Layer_Base& layer, const tavoFramework::Demo_FrameTime& frameTime)
{
    tavoFramework::Demo::drawLayer(layer, &frameTime);
}

}  // namespace tavoTest
