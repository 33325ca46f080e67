// Time, files and debugger output of the platform layer, on POSIX.
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/Time.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>    // opendir: folderEntries
#include <sys/stat.h>  // mkdir, stat
#include <unistd.h>  // chdir, getcwd, unlink, getpid

namespace tavoFramework {
namespace platform {

void sleepMs(unsigned milliseconds)
{
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

std::int64_t performanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::int64_t performanceFrequency()
{
    return 1000000000LL;  // the counter counts nanoseconds
}

SystemTime systemTimeUtc()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    return SystemTime{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_wday, utc.tm_mday,
                      utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

std::string filePath(const char* name)
{
    std::string path;
    for (const char* c = name; *c; ++c) {
        const bool separator = *c == '\\' || *c == '/';
        if (separator && !path.empty() && path.back() == '/')
            continue;
        path += separator ? '/' : *c;
    }
    return path;
}

bool deleteFile(const char* name)
{
    return unlink(filePath(name).c_str()) == 0;
}

bool makeDirectory(const char* name)
{
    const std::string path = filePath(name);
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat status;
    return errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool setWorkingDirectory(const char* name)
{
    return chdir(filePath(name).c_str()) == 0;
}

std::string workingDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::vector<std::string> folderEntries(const char* name)
{
    std::vector<std::string> names;
    DIR* folder = opendir(filePath(name).c_str());
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    closedir(folder);
    return names;
}

bool fileExists(const char* name)
{
    struct stat status;
    return stat(filePath(name).c_str(), &status) == 0;
}

std::string temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

int processId()
{
    return static_cast<int>(getpid());
}

namespace {

// TAVO_DEBUG read once, at the first question; showDebugOutput overrides it.
int& debugShownSetting()
{
    static int shown = [] {
        const char* value = std::getenv("TAVO_DEBUG");
        return value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
    }();
    return shown;
}

}  // namespace

bool debugOutputShown()
{
    return debugShownSetting() != 0;
}

void showDebugOutput(bool shown)
{
    debugShownSetting() = shown ? 1 : 0;
}

void errorOutput(const char* text)
{
    // Standard error is unbuffered and locked per call: the whole text leaves in one write, so
    // lines from other threads never land inside it. A write that fails (the reader went away:
    // EPIPE) drops the text; there is nowhere else to say so.
    std::fputs(text, stderr);
}

namespace {

// Formats and writes in one piece, up to 8 KB.
void printError(const char* format, va_list arguments)
{
    char text[8192];
    std::vsnprintf(text, sizeof text, format, arguments);
    errorOutput(text);
}

}  // namespace

void errorPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    printError(format, arguments);
    va_end(arguments);
}

void debugOutput(const char* text)
{
    if (debugOutputShown())
        errorOutput(text);
}

void debugPrintf(const char* format, ...)
{
    if (!debugOutputShown())
        return;
    va_list arguments;
    va_start(arguments, format);
    printError(format, arguments);
    va_end(arguments);
}

}  // namespace platform
}  // namespace tavoFramework
