// Choosing between the resources folder's own sync file and the user's copy of it.
#include "show/ShowFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Time.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {

// The show plays and the editor saves the same sync file, with the editor folder relative to the
// working directory; userData stays false.
ShowFiles resourcesOwn()
{
    ShowFiles files;
    files.playedSyncFile = SHOW_SYNC_FILE;
    files.savedSyncFile = SHOW_SYNC_FILE;
    files.editorFolder = "editor";
    return files;
}

ShowFiles& chosen()
{
    // Made from resourcesOwn on the first call; choose assigns into this same object, so a
    // reference from current() sees every later choice.
    static ShowFiles files = resourcesOwn();
    return files;
}

}  // namespace

ShowFiles ShowFiles::forResources(bool userData, const std::string& dataFolder, const std::string& stateFolder)
{
    ShowFiles files = resourcesOwn();
    // Without both of the user's folders, the resources folder's own files are used even when
    // userData was asked for.
    if (!userData || dataFolder.empty() || stateFolder.empty())
        return files;
    files.userData = true;
    files.savedSyncFile = dataFolder + "/" + platform::filePath(SHOW_SYNC_FILE);
    files.editorFolder = stateFolder + "/editor";
    // The user's copy is played only once it exists; until the editor first saves it, the
    // installed sync file plays while saves go to the copy.
    if (platform::fileExists(files.savedSyncFile.c_str()))
        files.playedSyncFile = files.savedSyncFile;
    return files;
}

ShowFiles ShowFiles::forEnteredResources(bool installed)
{
    // Writability is judged on the data folder when it exists, otherwise on the working directory
    // itself.
    const bool writable = platform::fileExists("data") ? platform::folderWritable("data") : platform::folderWritable(".");
    return forResources(installed || !writable, platform::userDataFolder(), platform::userStateFolder());
}

const ShowFiles& ShowFiles::current()
{
    return chosen();
}

void ShowFiles::choose(const ShowFiles& files)
{
    chosen() = files;
}

bool ShowFiles::makeFolders(std::string& error) const
{
    if (!userData)
        return true;
    for (const std::filesystem::path& folder :
         {std::filesystem::path(savedSyncFile).parent_path(), std::filesystem::path(editorFolder)}) {
        std::error_code problem;
        // The error_code overload reports failure instead of throwing; a folder that already
        // exists is not an error.
        std::filesystem::create_directories(folder, problem);
        if (problem) {
            error = "cannot make the folder " + folder.string() + ": " + problem.message();
            return false;
        }
    }
    return true;
}

bool ShowFiles::resetUserData(std::string& message) const
{
    // Nothing to move counts as success, with the message naming the file still played.
    if (!userData || !platform::fileExists(savedSyncFile.c_str())) {
        message = "no edits of your own to reset: the show plays " + platform::filePath(playedSyncFile.c_str());
        return true;
    }
    const platform::SystemTime time = platform::systemTimeUtc();
    char stamp[32];
    // With four-digit years the stamp takes 26 characters plus the terminator, within the 32
    // bytes.
    std::snprintf(stamp, sizeof stamp, ".reset-%04d-%02d-%02d!%02d-%02d-%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    const std::string kept = savedSyncFile + stamp;
    if (std::rename(savedSyncFile.c_str(), kept.c_str()) != 0) {
        message = "cannot move " + savedSyncFile + " aside: " + std::strerror(errno);
        return false;
    }
    message = "your edits were moved from " + savedSyncFile + " to " + kept + "; the show plays the installed " +
              platform::filePath(SHOW_SYNC_FILE) + " again";
    return true;
}

}  // namespace tavoFramework
