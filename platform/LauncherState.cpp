// The launcher's result logic.
#include "platform/LauncherState.h"

#include <cstdio>
#include <sstream>

namespace tavoFramework {

// Order matters: selection is an index into this table, apply copies its width and height, and
// recall maps a remembered size back to its position.
const LauncherState::Resolution LauncherState::resolutions[resolutionCount] = {
    {"640x480 (4:3)", 640, 480},       {"800x600 (4:3)", 800, 600},       {"1280x1024 (5:4)", 1280, 1024},
    {"1280x720 (16:9)", 1280, 720},    {"1680x1050 (16:10)", 1680, 1050}, {"1920x1080 (16:9)", 1920, 1080},
    {"1920x1200 (16:10)", 1920, 1200},
};

void LauncherState::apply(Action action)
{
    switch (action) {
    case Action::Launch:
        current.cancelled = false;
        current.fullscreen = fullscreen;
        // With no valid selection (such as -1), the result is cancelled and keeps the width and
        // height it had before.
        if (selection >= 0 && selection < resolutionCount) {
            current.width = resolutions[selection].width;
            current.height = resolutions[selection].height;
        } else {
            current.cancelled = true;
        }
        return;
    case Action::Exit:
        current.cancelled = true;
        return;
    case Action::Escape:
    case Action::Close:
        return;
    }
}

bool LauncherState::recall(const std::string& text)
{
    // Works on copies so the two lines may come in either order; the controls change only at the
    // end, once both were read.
    int recalledSelection = selection;
    bool recalledFullscreen = fullscreen;
    bool sawResolution = false, sawFullscreen = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int width = 0, height = 0, flag = 0;
        char end = 0;
        // A count of exactly 2 means nothing but blanks follows the size. "resolution 800x600"
        // gives 2 and index 1, while "resolution 800x600 x" fills end and gives 3, so that line is
        // damaged. A second resolution line also ends up damaged.
        if (std::sscanf(line.c_str(), "resolution %dx%d %c", &width, &height, &end) == 2 && !sawResolution) {
            recalledSelection = -1;
            for (int i = 0; i < resolutionCount; ++i)
                if (resolutions[i].width == width && resolutions[i].height == height)
                    recalledSelection = i;
            if (recalledSelection < 0)
                return false;
            sawResolution = true;
        } else if (std::sscanf(line.c_str(), "fullscreen %d %c", &flag, &end) == 1 && (flag == 0 || flag == 1) &&
                   !sawFullscreen) {
            recalledFullscreen = flag == 1;
            sawFullscreen = true;
        } else {
            return false;
        }
    }
    if (!sawResolution || !sawFullscreen)
        return false;
    selection = recalledSelection;
    fullscreen = recalledFullscreen;
    return true;
}

std::string LauncherState::memory(const LauncherResult& launched)
{
    // The leading '#' line is one that recall skips, so this text reads back whole.
    return "# The launcher's last choice; delete this file to start from the defaults.\n"
           "resolution " + std::to_string(launched.width) + "x" + std::to_string(launched.height) + "\n" +
           "fullscreen " + (launched.fullscreen ? "1" : "0") + "\n";
}

std::string LauncherState::memoryFile(const char* xdgConfigHome, const char* home, const char* name)
{
    std::string folder;
    // Only absolute folders count. With XDG_CONFIG_HOME "cfg" and HOME "/home/u", the result is
    // "/home/u/.config/tavoFramework/launcher.conf".
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        folder = xdgConfigHome;
    else if (home && home[0] == '/')
        folder = std::string(home) + "/.config";
    else
        return "";
    return folder + "/tavoFramework/" + name;
}

}  // namespace tavoFramework
