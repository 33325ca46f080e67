// Watching the show's resource folders for files that change while the show runs. The watch is on
// folders, not on files: tools and editors replace a file by writing a temporary one and renaming
// it over the old, which a watch on the old file would never see. Changes that come close together
// are handed on as one batch, on the main thread, through the window's message queue.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace tavoFramework {
namespace platform {

class FileWatcher {
public:
    // A batch is handed on once this long has passed without a further change (milliseconds).
    static constexpr std::int64_t QUIET_MS = 100;
    // ... or once its first change is this old, so that a file rewritten without pause still shows.
    static constexpr std::int64_t LONGEST_WAIT_MS = 1000;

    // Watches the files directly inside `folders` (names in the system's style, relative to the
    // working directory; "." is the working directory itself). A folder that is missing now, or
    // that is removed later, is watched again once it is made; its files then count as changed.
    // Without inotify nothing is watched; a folder the system refuses to watch (too many watches)
    // is left out; either is said in one WARNING.
    explicit FileWatcher(const std::vector<std::string>& folders);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Takes what the system reported, without waiting, and returns the files that changed, once
    // the batch is complete at `nowMs` (milliseconds on any steady clock): QUIET_MS after its
    // latest change, or LONGEST_WAIT_MS after its first. A file written, renamed into place or
    // removed counts; names are paths from the working directory as filePath writes them
    // ("data/textures/flare1.png", "flare1.png" for a file of "."), sorted, each once. Empty while a
    // batch is still open or nothing changed. Files outside the watched folders never count.
    std::vector<std::string> poll(std::int64_t nowMs);

    // For the main loop, once per pass: polls on the performance counter and, when a batch is
    // complete, keeps it and posts WM_FILESCHANGED to `window` (one message per batch).
    void postChanges(WindowHandle window);

    // The files of the batches posted so far and not yet taken; taking empties them.
    std::vector<std::string> takeChanges();

private:
    // Watches every folder of `watched` that exists and every folder above one (to see it made
    // again); a watched folder that was not watched before has all its files marked changed.
    void addWatches(std::int64_t nowMs);
    void readEvents(std::int64_t nowMs);
    void markChanged(const std::string& name, std::int64_t nowMs);

    int inotify = -1;
    std::set<std::string> watched;               // the folders, as filePath writes them
    std::map<int, std::string> folderOfWatch;    // inotify watch → folder path
    std::set<std::string> pending;               // changed files of the open batch
    std::set<std::string> madeInBatch;           // files made since the open batch began
    std::int64_t firstChangeMs = 0, lastChangeMs = 0;
    std::vector<std::string> posted;             // complete batches waiting for takeChanges
    bool watchRefused = false;                   // a folder could not be watched, and a WARNING said so
};

}  // namespace platform
}  // namespace tavoFramework
