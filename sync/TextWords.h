// The small line-based text formats of the show (the tempo map, copied keys): a line's words.
#pragma once

#include <string>
#include <vector>

namespace tavoFramework {

// The words of one line of such a text: whatever follows a '#' is a comment, and the rest splits
// at blanks (spaces, tabs, a carriage return left by a DOS line end). None for a blank line.
std::vector<std::string> lineWords(std::string line);

}  // namespace tavoFramework
