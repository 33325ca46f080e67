// Files and folders: names in the system's own style, atomic saves, the working directory and the
// show's resource folder (whole reads of outside data: FileRead.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavoFramework {
namespace platform {

// Turns a file name written in the system's own style ("data\textures\loading.png",
// "editor//button-play.png") into a path that opens here: backslashes become '/', and runs of
// separators collapse to one. Every file the system opens goes through this.
std::string filePath(const char* name);

bool deleteFile(const char* name);

// Whether something by the name `name` (in the system's style) exists.
bool fileExists(const char* name);

// Makes the folder `name` (one level, a name in the system's style). True when it exists afterwards,
// also when it was already there.
bool makeDirectory(const char* name);

// Replaces the file `name` with `size` bytes so that it never holds a half-written content: the
// bytes go to a temporary file in the same folder (unnamed where the file system allows, so that
// a save killed part-way leaves nothing), are flushed to disk, and that file is renamed over
// `name`. Temporaries that earlier saves of `name` left when their process died are removed.
// False when any step fails; the old file (if any) is then untouched, no temporary is left, and
// `error` (when given) says which step failed and why, in the system's words.
bool replaceFile(const char* name, const void* data, std::size_t size, std::string* error = nullptr);

bool setWorkingDirectory(const char* name);
std::string workingDirectory();

// The names in the folder `name` (a name in the system's style), without "." and "..", in no
// particular order; empty when the folder cannot be read.
std::vector<std::string> folderEntries(const char* name);

// The folder for temporary files: $TMPDIR when set, otherwise "/tmp".
std::string temporaryFolder();

// This process's id, as the system numbers processes: files a process makes carry it in their
// names, so that processes running at the same time never make the same name.
int processId();

// Where the show's data lies: the first folder named "resources" that exists, looked for in
// `current` (the folder the program was started in), then in `program` (the folder of the
// program's file), then in the folder above `program` (a build folder beside the data); then the
// first of the `installed` folders that exists (installedResourceFolders). `folder` is empty when
// none exists; `installed` tells that it is one of the installed folders, which are the package
// manager's and never written; `tried` holds every folder looked at, in order, each once. An
// empty `program` (unknown) is skipped.
struct ResourceSearch {
    std::string folder;
    bool installed = false;
    std::vector<std::string> tried;
};
ResourceSearch findResourceFolder(const std::string& current, const std::string& program,
                                  const std::vector<std::string>& installed = {});

// Where an installed show's resources lie, in the order looked at: "share/tavoFramework" of the
// installation the program belongs to (beside its "bin" folder), the data folder it was built for
// (<prefix>/share/tavoFramework), then "tavoFramework" in each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::string> installedResourceFolders(const std::string& program);

// The user's own folders for the show (XDG base directories): $XDG_DATA_HOME/tavoFramework
// (default ~/.local/share/tavoFramework) for what the user made, $XDG_STATE_HOME/tavoFramework
// (default ~/.local/state/tavoFramework) for what a program keeps between runs. Relative values
// are ignored, as the XDG rules say. Empty when neither the variable nor HOME is set.
std::string userDataFolder();
std::string userStateFolder();

// Whether this process may make files in `folder` (false also on a read-only file system).
bool folderWritable(const std::string& folder);

// The folder of the running program's file, absolute; empty when the system does not tell.
std::string programFolder();

// Makes the resource folder found from the working directory, the program's folder and the
// installed folders the working directory. When there is none, or it cannot be entered, says so
// on standard error, naming the folders tried, and returns false. `installed` (when given) tells
// whether the folder entered is an installed one.
bool enterResourceFolder(bool* installed = nullptr);

// Makes `folder`, named by the user, the working directory. False with `error` set to one line
// for the user otherwise: "the resources folder FOLDER does not exist", "the resources folder
// FOLDER is not a folder", or "cannot enter the resources folder FOLDER: " and the system's reason.
bool enterResourceFolder(const std::string& folder, std::string& error);

}  // namespace platform
}  // namespace tavoFramework
