// The lock, the sync file's stamp, snapshot names and recovery files of an editor.
#include "editor/Sync_EditorFiles.h"

#include <algorithm>
#include <cstdio>

#include "platform/Trace.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {

constexpr int maxRecoveryNames = 100;  // "-2" to "-99" after a taken name: more is a broken clock

// "<year>-<month>-<day>!<hour>-<minute>-<second>--<process id>", the part of a file name that says
// when and who.
std::string whenAndWho(const platform::SystemTime& time, int processId)
{
    // The widths are zero-padded minimums, so a month of 3 prints as "03"; recoveryFiles relies on
    // this when it sorts names by time.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d!%02d-%02d-%02d--%d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, processId);
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, so the unsigned subtraction cannot wrap around when `text` is
    // shorter than `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

Sync_EditorFiles::Sync_EditorFiles(std::string syncFile, std::string folder, int processId)
    : syncFile(std::move(syncFile)), folder(std::move(folder)), processId(processId)
{
}

void Sync_EditorFiles::place(std::string syncFile, std::string folder)
{
    this->syncFile = std::move(syncFile);
    this->folder = std::move(folder);
}

bool Sync_EditorFiles::open()
{
    // This is cleared first, so a repeated open starts writable and only a HeldByOther result
    // makes it read-only again.
    readOnlyText.clear();
    const std::string lockName = syncFile + ".lock";
    switch (lock.acquire(lockName.c_str())) {
    case platform::FileLock::Result::Taken: break;
    case platform::FileLock::Result::HeldByOther:
        // A holder of 0 or below is shown as "unknown" in place of a process number.
        readOnlyText = platform::filePath(syncFile.c_str()) + " is being edited by another editor (process " +
                       (lock.holder() > 0 ? std::to_string(lock.holder()) : std::string("unknown")) + ")";
        break;
    case platform::FileLock::Result::Failed:
        // Failed leaves readOnlyText empty, so the editor stays writable and maySave then depends
        // on the stamp alone.
        Trace::write(WARNING, "editor", "No lock on %s (%s): a second editor on it would not be noticed",
                     platform::filePath(syncFile.c_str()).c_str(), lock.failure().c_str());
        break;
    }
    // The stamp is taken whatever the lock's outcome; it is the baseline that maySave and
    // syncFileChanged compare against.
    noteSyncFile();
    return !readOnly();
}

void Sync_EditorFiles::close()
{
    lock.release();
}

bool Sync_EditorFiles::maySave(std::string& error) const
{
    if (readOnly()) {
        error = readOnlyText + "; this editor is read-only";
        return false;
    }
    // Any difference from the stamp noted last refuses the save, so noteSyncFile must follow every
    // load and save.
    if (platform::stampFile(syncFile.c_str()) != syncStamp) {
        error = platform::filePath(syncFile.c_str()) + " was changed on disk by another program since this editor loaded or saved it; "
                            "\"reset\" loads that version";
        return false;
    }
    return true;
}

void Sync_EditorFiles::noteSyncFile()
{
    syncStamp = platform::stampFile(syncFile.c_str());
}

std::string Sync_EditorFiles::snapshotName(std::uint32_t number, const platform::SystemTime& time) const
{
    // The folder is joined with a backslash, giving names like "<folder>\--7--...dat".
    return folder + "\\--" + std::to_string(number) + "--" + whenAndWho(time, processId) + ".dat";
}

std::string Sync_EditorFiles::writeRecovery(const Sync_ControllerList& controllers, const platform::SystemTime& time) const
{
    const std::string base = RECOVERY_PREFIX + whenAndWho(time, processId);
    // There are two places in turn: the editor's folder, joined with a backslash, then the
    // system's temporary folder, joined with a slash.
    for (const std::string& place : {folder + "\\", platform::temporaryFolder() + "/"}) {
        for (int serial = 1; serial < maxRecoveryNames; ++serial) {
            const std::string name = place + base + (serial > 1 ? "-" + std::to_string(serial) : std::string()) + ".dat";
            // A name that exists is skipped, so no recovery file is ever overwritten.
            if (platform::stampFile(name.c_str()).exists)
                continue;
            if (controllers.saveFile(name.c_str()))
                return name;
            // A failed write to a free name gives up on this place at once and moves to the next
            // one.
            break;  // this place cannot take it
        }
    }
    // Every free name in both places failed, or was taken.
    return std::string();
}

std::vector<std::string> Sync_EditorFiles::recoveryFiles() const
{
    std::vector<std::string> names;
    // Entries are bare names. An entry shorter than the prefix compares unequal, so it is dropped.
    for (const std::string& entry : platform::folderEntries(folder.c_str()))
        if (entry.compare(0, std::char_traits<char>::length(RECOVERY_PREFIX), RECOVERY_PREFIX) == 0 && endsWith(entry, ".dat"))
            names.push_back(entry);
    // The date and time lead the name, with fixed widths: the order of names is the order of time.
    std::sort(names.begin(), names.end());
    // The folder is joined only after sorting, so the order comes from the time-stamped bare
    // names.
    for (std::string& name : names)
        name = folder + "\\" + name;
    return names;
}

}  // namespace tavoFramework
