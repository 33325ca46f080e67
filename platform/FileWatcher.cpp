// Resource folders watched through inotify, read without waiting on the main thread, with the
// changes gathered into batches.
#include "platform/FileWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace tavoFramework {
namespace platform {

namespace {

const char* const module = "fileWatcher";

// A watched folder reports its files written, renamed in or out, and removed. A file being made
// counts only once it is closed (or renamed into place), so a half-written file is not taken.
constexpr std::uint32_t FILE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// Files made are noted too: one made and gone again within a batch (a temporary file renamed into
// place) has not changed anything the show loaded.
constexpr std::uint32_t MADE_EVENTS = IN_CREATE;
// A folder above a watched one reports folders made or renamed in, to watch a removed folder again.
constexpr std::uint32_t FOLDER_EVENTS = IN_CREATE | IN_MOVED_TO;
constexpr std::uint32_t ALWAYS = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string joined(const std::string& folder, const char* name)
{
    return folder == "." ? std::string(name) : folder + "/" + name;
}

// The folders above `folder`, nearest first: "data" and "." for "data/textures"; for an absolute
// path, up to the one below the root.
std::vector<std::string> foldersAbove(const std::string& folder)
{
    std::vector<std::string> above;
    std::string path = folder;
    while (path != "." && !path.empty()) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            path = ".";
        else if (slash == 0)
            break;
        else
            path = path.substr(0, slash);
        above.push_back(path);
    }
    return above;
}

bool isRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

FileWatcher::FileWatcher(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::string path = filePath(folder.c_str());
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        watched.insert(path.empty() ? std::string(".") : path);
    }
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) {
        Trace::write(WARNING, module, "resource files cannot be watched (%s); changed files are not reloaded",
                     std::strerror(errno));
        return;
    }
    addWatches(0);
    // The files as they are now are the ones loaded: nothing has changed yet.
    pending.clear();
}

FileWatcher::~FileWatcher()
{
    if (inotify >= 0)
        close(inotify);
}

void FileWatcher::addWatches(std::int64_t nowMs)
{
    std::map<std::string, std::uint32_t> masks;
    for (const std::string& folder : watched) {
        masks[folder] |= FILE_EVENTS | MADE_EVENTS;
        for (const std::string& above : foldersAbove(folder))
            masks[above] |= FOLDER_EVENTS;
    }
    for (const auto& [folder, mask] : masks) {
        const int watch = inotify_add_watch(inotify, folder.c_str(), mask | ALWAYS);
        if (watch < 0) {
            // A missing folder is watched once it is made; anything else means it never will be
            // (said once: folders made later try again).
            if (errno != ENOENT && errno != ENOTDIR && !watchRefused) {
                watchRefused = true;
                Trace::write(WARNING, module, "the folder %s cannot be watched (%s); its changed files are not reloaded",
                             folder.c_str(), std::strerror(errno));
            }
            continue;
        }
        const auto known = folderOfWatch.find(watch);
        if (known != folderOfWatch.end() && known->second == folder)
            continue;
        folderOfWatch[watch] = folder;
        // A folder watched anew (made again, or renamed into place) brings files that may differ
        // from the ones loaded.
        if (watched.count(folder))
            for (const std::string& name : folderEntries(folder.c_str()))
                if (isRegularFile(joined(folder, name.c_str())))
                    markChanged(joined(folder, name.c_str()), nowMs);
    }
}

void FileWatcher::markChanged(const std::string& name, std::int64_t nowMs)
{
    if (pending.empty())
        firstChangeMs = nowMs;
    lastChangeMs = nowMs;
    pending.insert(name);
}

void FileWatcher::readEvents(std::int64_t nowMs)
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool foldersMade = false;
    for (;;) {
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;  // EAGAIN: nothing more to take now
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every watched file may have changed.
                for (const std::string& folder : watched)
                    for (const std::string& name : folderEntries(folder.c_str()))
                        if (isRegularFile(joined(folder, name.c_str())))
                            markChanged(joined(folder, name.c_str()), nowMs);
                continue;
            }
            const auto found = folderOfWatch.find(event->wd);
            if (found == folderOfWatch.end())
                continue;
            const std::string folder = found->second;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // A folder moved away keeps its watch under the old name: it is dropped, and the
                // folder's name is watched again once a folder of that name is there.
                if (event->mask & IN_MOVE_SELF)
                    inotify_rm_watch(inotify, event->wd);
                folderOfWatch.erase(found);
                continue;
            }
            if (event->len == 0)
                continue;
            const std::string name = joined(folder, event->name);
            if (event->mask & IN_ISDIR) {
                foldersMade = foldersMade || (event->mask & FOLDER_EVENTS) != 0;
                continue;
            }
            if (!watched.count(folder))
                continue;
            if (event->mask & IN_CREATE) {
                madeInBatch.insert(name);
                lastChangeMs = nowMs;
            } else if ((event->mask & (IN_MOVED_FROM | IN_DELETE)) && madeInBatch.erase(name)) {
                pending.erase(name);
                lastChangeMs = nowMs;
            } else if (event->mask & FILE_EVENTS) {
                markChanged(name, nowMs);
            }
        }
    }
    if (foldersMade)
        addWatches(nowMs);
}

std::vector<std::string> FileWatcher::poll(std::int64_t nowMs)
{
    if (inotify < 0)
        return {};
    readEvents(nowMs);
    if (pending.empty() || (nowMs - lastChangeMs < QUIET_MS && nowMs - firstChangeMs < LONGEST_WAIT_MS))
        return {};
    std::vector<std::string> batch(pending.begin(), pending.end());
    pending.clear();
    madeInBatch.clear();
    return batch;
}

void FileWatcher::postChanges(WindowHandle window)
{
    const std::vector<std::string> batch = poll(performanceCounter() / (performanceFrequency() / 1000));
    if (batch.empty())
        return;
    std::set<std::string> merged(posted.begin(), posted.end());
    merged.insert(batch.begin(), batch.end());
    posted.assign(merged.begin(), merged.end());
    postMessage(window, WM_FILESCHANGED, 0, 0);
}

std::vector<std::string> FileWatcher::takeChanges()
{
    std::vector<std::string> taken;
    taken.swap(posted);
    return taken;
}

}  // namespace platform
}  // namespace tavoFramework
