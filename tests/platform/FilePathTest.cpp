// File names written in the system's own style open here.
#include <gtest/gtest.h>

#include "platform/Files.h"

using tavoFramework::platform::filePath;

// Backslashes become slashes and runs of separators collapse to one, while a trailing separator,
// spaces inside names and the empty name pass through unchanged.
TEST(FilePath, TurnsSystemNamesIntoPaths)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"data\\textures\\loading.png", "data/textures/loading.png"},
        {"editor//button-play.png", "editor/button-play.png"},
        {"karaoke//mytirrel_timecode.txt", "karaoke/mytirrel_timecode.txt"},
        {".\\resources\\", "./resources/"},
        {"data\\\\demosynch.dat", "data/demosynch.dat"},
        {"flare1.png", "flare1.png"},
        {"data\\Veltrin - Say My Tirrel.mp3", "data/Veltrin - Say My Tirrel.mp3"},
        {"", ""},
    };
    // The input name is printed with any failure so the failing case can be found.
    for (const auto& c : cases)
        EXPECT_EQ(filePath(c.name), c.path) << c.name;
}
