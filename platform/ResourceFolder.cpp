// Finding the show's data folder: in the folder the program was started in, else beside the
// program's own file, so that the show starts from any folder.
#include <filesystem>
#include <system_error>

#include "platform/DebugOutput.h"
#include "platform/Files.h"

namespace tavoFramework {
namespace platform {

ResourceSearch findResourceFolder(const std::string& current, const std::string& program)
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

    ResourceSearch search;
    for (const fs::path& candidate : candidates) {
        const std::string name = candidate.lexically_normal().string();
        bool seen = false;
        for (const std::string& tried : search.tried)
            seen = seen || tried == name;
        if (seen)
            continue;
        search.tried.push_back(name);
        std::error_code error;
        if (fs::is_directory(name, error)) {
            search.folder = name;
            break;
        }
    }
    return search;
}

std::string programFolder()
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : file.parent_path().string();
}

bool enterResourceFolder()
{
    const ResourceSearch search = findResourceFolder(workingDirectory(), programFolder());
    if (search.folder.empty()) {
        debugOutput("No resources folder found. Folders tried:\n");
        for (const std::string& folder : search.tried)
            debugPrintf("  %s\n", folder.c_str());
        return false;
    }
    std::string error;
    if (enterResourceFolder(search.folder, error))
        return true;
    debugPrintf("%s\n", error.c_str());
    return false;
}

bool enterResourceFolder(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code problem;
    const fs::file_status status = fs::status(folder, problem);
    if (status.type() == fs::file_type::not_found) {
        error = "the resources folder " + folder + " does not exist";
        return false;
    }
    if (!problem && status.type() != fs::file_type::directory) {
        error = "the resources folder " + folder + " is not a folder";
        return false;
    }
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
