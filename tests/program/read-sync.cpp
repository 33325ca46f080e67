// Prints the keys of a sync file as the show's own loader reads them, for the whole-program tests.
// Usage: read-sync <file>. One line per key: "<name>\t<time>\t<value>\t<curve>\t<ends>", with the
// curve and ends of the interval the key starts (0 0 for a controller's last key). Controllers
// without keys print nothing. Exit status 0 when the file loaded.
#include <cstdio>

#include "sync/Sync_ControllerList.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <sync file>\n", argv[0]);
        return 2;
    }
    tavoFramework::Sync_ControllerList controllers;
    if (!controllers.loadFile(argv[1]))
        return 1;
    for (int i = 0; i < controllers.count(); ++i) {
        const tavoFramework::Sync_Controller& controller = *controllers.at(i);
        for (int k = 0; k < controller.keyCount(); ++k) {
            const bool interval = k < controller.segmentCount();
            std::printf("%s\t%.4f\t%.4f\t%d\t%d\n", controller.name.c_str(), static_cast<double>(controller.keyTime(k)),
                        static_cast<double>(controller.keyValue(k)), interval ? controller.segment(k).curve : 0,
                        interval ? controller.segment(k).ends : 0);
        }
    }
    return 0;
}
