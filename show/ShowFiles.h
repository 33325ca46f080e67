// Where a run of the show reads and writes its controllers. A resources folder of the user's own
// (a checkout, a made show) holds them: the show plays its sync file, the editor saves there and
// keeps its snapshots in its "editor" folder. An installed resources folder, or one that cannot be
// written, is left as it is: the editor saves the user's copy in the user's data folder
// ($XDG_DATA_HOME/tavoFramework/data/demosynch.dat) and keeps snapshots and recovery files in the
// user's state folder ($XDG_STATE_HOME/tavoFramework/editor), and the show plays that copy when
// there is one.
#pragma once

#include <string>

namespace tavoFramework {

class ShowFiles {
public:
    // The files for a resources folder that is the working directory: `userData` when it is an
    // installed one or cannot be written; `dataFolder` and `stateFolder` are the user's
    // (platform::userDataFolder, userStateFolder).
    static ShowFiles forResources(bool userData, const std::string& dataFolder, const std::string& stateFolder);

    // forResources for the resources folder just entered, from the user's XDG folders: the user's
    // when `installed`, or when its data folder (or, without one, the folder) cannot be written.
    static ShowFiles forEnteredResources(bool installed);

    // The files of this run; the resources folder's own until chosen.
    static const ShowFiles& current();
    static void choose(const ShowFiles& files);

    // Makes the user's folders that the editor writes to; false (with `error` naming the folder
    // and the system's reason) when one cannot be made. Nothing to make for a resources folder's own.
    bool makeFolders(std::string& error) const;

    // Moves the user's copy of the sync file aside (to "<name>.reset-<UTC time>", so that no edit is
    // lost), after which the show plays the installed sync file again. `message` says what was
    // done for the user, naming both files, or that there was nothing to reset. False when the
    // file cannot be moved (`message` says why).
    bool resetUserData(std::string& message) const;

    std::string playedSyncFile;  // the sync file the show reads (a name in the system's style or a path)
    std::string savedSyncFile;   // where the editor saves
    std::string editorFolder;    // the editor's snapshots and recovery files
    bool userData = false;       // the user's folders are used
};

}  // namespace tavoFramework
