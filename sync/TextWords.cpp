/*
 * Cuts a line at its first '#' and splits the rest at whitespace with a string stream, so runs of
 * blanks give no empty words.
 */
#include "sync/TextWords.h"

#include <sstream>

namespace tavoFramework {

std::vector<std::string> lineWords(std::string line)
{
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace tavoFramework
