// The files that keep an author's work safe besides the sync file itself: the lock that keeps a
// second editor on the same sync file from saving over the first, the stamp of the sync file as
// this editor last loaded or saved it, the names of this editor's undo snapshots, and the recovery
// files that take the unsaved edits of an editor that ends. Names are in the system's style
// ("data\demosynch.dat", "editor").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/Time.h"

namespace tavoFramework {

class Sync_ControllerList;

class Sync_EditorFiles {
public:
    // For the sync file `syncFile`, with snapshots and recovery files in the folder `folder`;
    // `processId` goes into the name of every file this editor makes, so that editors running at
    // the same time never make the same name.
    Sync_EditorFiles(std::string syncFile, std::string folder, int processId);

    // Moves the sync file and the folder elsewhere; before open().
    void place(std::string syncFile, std::string folder);

    // Takes the lock of the sync file (the file "<sync file>.lock", holding this process's id) for
    // as long as the editor runs, and stamps the sync file as it is now: the one the controllers
    // were loaded from. False when another editor holds the lock: this one is then read-only, and
    // readOnlyReason() names that editor's process. A lock that cannot be made at all (a folder
    // that cannot be written, where no save can succeed either) leaves the editor writable, with
    // one WARNING.
    bool open();
    // Gives the lock up; nothing when none is held.
    void close();

    bool readOnly() const { return !readOnlyText.empty(); }
    // Why saves are refused, e.g. "data\demosynch.dat is being edited by another editor (process 1234)".
    const std::string& readOnlyReason() const { return readOnlyText; }

    // Whether a save may replace the sync file now: not while read-only, and not when the file on
    // disk is no longer the one this editor loaded or last saved (another program changed,
    // replaced, made or removed it). False with the reason, for the author.
    bool maySave(std::string& error) const;

    // The sync file on disk is now the one the controllers were saved to or read from.
    void noteSyncFile();
    // Whether the sync file on disk differs from the one noted last (another program wrote it).
    bool syncFileChanged() const { return platform::stampFile(syncFile.c_str()) != syncStamp; }

    // "<folder>\--<number>--<year>-<month>-<day>!<hour>-<minute>-<second>--<process id>.dat".
    std::string snapshotName(std::uint32_t number, const platform::SystemTime& time) const;

    // Writes `controllers` in the sync file's format to a new file named
    // "recovery--<year>-<month>-<day>!<hour>-<minute>-<second>--<process id>.dat" (with "-2", "-3"...
    // before ".dat" if that name is taken), in the folder, or in the system's temporary folder
    // when the folder cannot take it. Returns the name written; empty when neither could.
    std::string writeRecovery(const Sync_ControllerList& controllers, const platform::SystemTime& time) const;

    // The recovery files in the folder, oldest first (names in the system's style).
    std::vector<std::string> recoveryFiles() const;

    // The prefix of every recovery file's name.
    static constexpr const char* RECOVERY_PREFIX = "recovery--";

private:
    std::string syncFile;
    std::string folder;
    int processId;
    platform::FileLock lock;
    platform::FileStamp syncStamp;  // the sync file as this editor last loaded or saved it
    std::string readOnlyText;       // empty while this editor may save
};

}  // namespace tavoFramework
