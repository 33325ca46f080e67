// Makes a complete resources folder for a song of the user's own: its music as the show's MP3,
// the prompter's files from its timed lyrics, the show's pictures with its title and artist on
// the loading card, a default choreography on its beats, its tempo map and the show description
// that ends the show a few seconds after the music.
#pragma once

#include <cstdio>
#include <string>

namespace tavoFramework {

struct MakeShowOptions {
    std::string music;   // a music file FFmpeg decodes
    std::string lyrics;  // LRC, enhanced LRC or UltraStar text
    std::string title;   // empty: the lyrics' tag, or else the music file's name
    std::string artist;  // empty: the lyrics' tag
    std::string output;  // the resources folder to make
    bool force = false;  // replace an existing output folder
};

struct MakeShowResult {
    enum Status { Made = 0, CannotWrite = 1, BadInput = 2 };
    Status status = Made;
    std::string message;  // why it failed: "FILE: line N: what is wrong"
};

class ShowMaker {
public:
    static constexpr double endAfterMusic = 4.0;  // seconds from the end of the music to the show's end
    static constexpr int sampleRate = 44100;

    // Makes the folder. The files are written into a temporary folder beside the output, which is
    // renamed to the output only once complete; on failure nothing is left. Progress lines go to
    // `progress`, the lyrics' lines that were skipped (named with their reason) to `warnings`;
    // none is quiet.
    static MakeShowResult make(const MakeShowOptions& options, std::FILE* progress, std::FILE* warnings);
};

}  // namespace tavoFramework
