// Parse-then-commit: the description is filled only when every line was read.
#include "show/ShowDescription.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/FileRead.h"
#include "platform/Files.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "show/CommandLine.h"

namespace tavoFramework {

namespace {

constexpr std::size_t largestDescription = 64 * 1024;  // bytes; a description is a few lines
constexpr double latestEnd = 4294967.0;                 // seconds: the clock's milliseconds in 32 bits

}  // namespace

bool parseShowDescription(const std::string& text, ShowDescription& description, std::string& error)
{
    // Entries go into a local copy and are committed only after the last line.
    ShowDescription read;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // This strips the carriage return of Windows line endings, so values do not carry it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is '#' are skipped; a '#' later in
        // a line is part of the value.
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The word ends at the first blank. The value starts after the run of blanks and keeps
        // inner and trailing spaces: "title  Night Song " gives "Night Song ".
        const std::size_t space = line.find_first_of(" \t", start);
        const std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        const std::size_t valueStart = space == std::string::npos ? line.size() : line.find_first_not_of(" \t", space);
        const std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        if (word == "end") {
            // The upper bound keeps end * 1000 within 32-bit milliseconds for the cast in
            // endShowAsDescribed.
            if (!parseDecimalNumber(value, read.endSeconds) || read.endSeconds <= 0 ||
                read.endSeconds > latestEnd) {
                error = "line " + std::to_string(number) + ": the end is no number of seconds above 0: '" + value + "'";
                return false;
            }
        } else if (word == "title") {
            // When an entry is repeated, the later line wins.
            read.title = value;
        } else if (word == "artist") {
            read.artist = value;
        } else {
            error = "line " + std::to_string(number) + ": unknown entry '" + word + "' (end, title or artist)";
            return false;
        }
    }
    description = read;
    return true;
}

bool readShowDescription(const char* name, ShowDescription& description, std::string& error)
{
    error.clear();
    std::vector<unsigned char> bytes;
    const platform::ReadStatus read = platform::readWholeFile(name, largestDescription, bytes, error);
    if (read == platform::ReadStatus::Missing) {
        // The error is cleared, so callers can tell a missing file (empty error) from an
        // unreadable one.
        error.clear();
        return false;
    }
    if (read != platform::ReadStatus::Read) {
        error = platform::filePath(name) + " " + error;
        return false;
    }
    if (!parseShowDescription(std::string(bytes.begin(), bytes.end()), description, error)) {
        error = platform::filePath(name) + ": " + error;
        return false;
    }
    return true;
}

void endShowAsDescribed(Demo& demo)
{
    ShowDescription description;
    std::string error;
    // A description without an end line leaves endSeconds at 0 and changes nothing; end 187.25
    // becomes 187250 ms.
    if (readShowDescription(showDescriptionFile, description, error) && description.endSeconds > 0)
        demo.setEndTime(static_cast<std::uint32_t>(std::lround(description.endSeconds * 1000.0)));
    else if (!error.empty())
        Trace::write(WARNING, "show", "%s; the show keeps its usual end", error.c_str());
}

}  // namespace tavoFramework
