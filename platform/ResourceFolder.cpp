// Finding the show's data folder: in the folder the program was started in, else beside the
// program's own file, else where the show is installed, so that the show starts from any folder.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <unistd.h>  // access

#include "platform/DebugOutput.h"
#include "platform/Files.h"

namespace tavoFramework {
namespace platform {

// Candidates are tried in this order: the working folder's resources, the program folder's
// resources, the resources beside the program folder, then each installed folder as given. The
// first existing directory wins. A candidate that normalizes to a name already tried is skipped,
// so `tried` lists each path once. `installed` is true only when the winner came from the
// installed list.
ResourceSearch findResourceFolder(const std::string& current, const std::string& program,
                                  const std::vector<std::string>& installed)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates{fs::path(current) / "resources"};
    if (!program.empty()) {
        const fs::path folder = fs::path(program).lexically_normal();
        candidates.push_back(folder / "resources");
        // "build/" gives its parent, not "build/../", as the folder the user knows.
        const fs::path above = (folder.has_filename() ? folder : folder.parent_path()).parent_path();
        candidates.push_back(above / "resources");
    }

    // Index where the installed candidates begin; it decides `search.installed`.
    const std::size_t ownCount = candidates.size();
    for (const std::string& folder : installed)
        candidates.push_back(fs::path(folder));

    ResourceSearch search;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::string name = candidates[i].lexically_normal().string();
        // Drops a trailing slash so "a/" and "a" count as one candidate; the size check keeps the
        // root "/" intact.
        if (name.size() > 1 && name.back() == '/')
            name.pop_back();
        bool seen = false;
        for (const std::string& tried : search.tried)
            seen = seen || tried == name;
        if (seen)
            continue;
        search.tried.push_back(name);
        // The error_code overload makes a missing or unreadable path count as not a directory
        // instead of throwing.
        std::error_code error;
        if (fs::is_directory(name, error)) {
            search.folder = name;
            search.installed = i >= ownCount;
            break;
        }
    }
    return search;
}

std::string programFolder()
{
    std::error_code error;
    // Empty on failure, which findResourceFolder treats as having no program folder.
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : file.parent_path().string();
}

std::vector<std::string> installedResourceFolders(const std::string& program)
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    // The share folder beside the program folder's parent: "/usr/bin" gives
    // "/usr/share/tavoFramework".
    if (!program.empty())
        folders.push_back((fs::path(program).lexically_normal().parent_path() / "share" / "tavoFramework").string());
#ifdef TAVO_INSTALLED_RESOURCES
    folders.push_back(TAVO_INSTALLED_RESOURCES);
#endif
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS uses the standard default list.
    std::istringstream list(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(list, folder, ':');)
        if (!folder.empty() && folder[0] == '/')  // relative entries are not taken, as the XDG rules say
            folders.push_back((fs::path(folder) / "tavoFramework").string());
    return folders;
}

namespace {

// $variable when it holds an absolute path, else $HOME/fallback; empty when neither is set.
std::string xdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // A relative value is ignored and falls through to HOME.
    if (value && value[0] == '/')
        return std::string(value) + "/tavoFramework";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/" + fallback + "/tavoFramework";
    return std::string();
}

}  // namespace

std::string userDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string userStateFolder()
{
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

bool folderWritable(const std::string& folder)
{
    return access(folder.c_str(), W_OK) == 0;
}

bool enterResourceFolder(bool* installed)
{
    const std::string program = programFolder();
    const ResourceSearch search = findResourceFolder(workingDirectory(), program, installedResourceFolders(program));
    // Written whenever the pointer is given, before the search result is checked.
    if (installed)
        *installed = search.installed;
    if (search.folder.empty()) {
        errorOutput("No resources folder found. Folders tried:\n");
        for (const std::string& folder : search.tried)
            errorPrintf("  %s\n", folder.c_str());
        return false;
    }
    std::string error;
    if (enterResourceFolder(search.folder, error))
        return true;
    errorPrintf("%s\n", error.c_str());
    return false;
}

bool enterResourceFolder(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code problem;
    const fs::file_status status = fs::status(folder, problem);
    // This is checked before `problem`, because status also sets the error for a missing path;
    // otherwise the message would read "cannot enter" instead of "does not exist".
    if (status.type() == fs::file_type::not_found) {
        error = "the resources folder " + folder + " does not exist";
        return false;
    }
    if (!problem && status.type() != fs::file_type::directory) {
        error = "the resources folder " + folder + " is not a folder";
        return false;
    }
    // The directory is only changed when status succeeded; a failure here reports through the same
    // `problem` message.
    if (!problem)
        fs::current_path(folder, problem);
    if (problem) {
        error = "cannot enter the resources folder " + folder + ": " + problem.message();
        return false;
    }
    return true;
}

}  // namespace platform
}  // namespace tavoFramework
