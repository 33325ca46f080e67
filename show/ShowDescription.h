// The show description: a small text file a resources folder may hold beside its sync file,
// saying where the show ends and whose song it plays. Shows made for a song of the user's own
// carry one; without it the show runs to the end of its schedule.
//
//   # comment lines start with '#'
//   end 187.25          seconds of show time where the show ends (more than 0)
//   title Night Song    the song's title, the rest of the line
//   artist Ana B        the song's artist
#pragma once

#include <string>

namespace tavoFramework {

class Demo;

// The description's name, relative to the resources folder, as the show opens it.
constexpr const char* showDescriptionFile = "data\\show.txt";

struct ShowDescription {
    double endSeconds = 0;  // 0: not given
    std::string title;
    std::string artist;
};

// Reads a description's text. False with `error` set to "line N: what is wrong" for a line it
// cannot read; `description` is then untouched.
bool parseShowDescription(const std::string& text, ShowDescription& description, std::string& error);

// Reads the file `name` (in the system's style). False with `error` empty when there is no such
// file, with `error` naming the file and the line when it cannot be read.
bool readShowDescription(const char* name, ShowDescription& description, std::string& error);

// Ends `demo` where the resources folder's description says, when it has one; a description that
// cannot be read is named in a WARNING and changes nothing.
void endShowAsDescribed(Demo& demo);

}  // namespace tavoFramework
