// Makes a show for a song of the user's own:
//   tavoFrameworkMakeShow --music SONG --lyrics LYRICS [--title TEXT] [--artist TEXT] [--force] OUTPUT_FOLDER
// Progress goes to standard output, lyrics lines that were skipped and failures to standard error.
// The result is 0 when the folder was made, 2 for a bad command line or bad input (one message
// naming the file and line; nothing written), 1 when the folder cannot be written.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lib/ShowMaker.h"

using namespace tavoFramework;

namespace {

const char* const usage =
    "usage: tavoFrameworkMakeShow --music SONG --lyrics LYRICS [--title TEXT] [--artist TEXT] [--force] OUTPUT_FOLDER\n"
    "Makes a resources folder that the show programs play with --resources OUTPUT_FOLDER.\n"
    "  --music SONG      MP3, WAV, FLAC or Ogg Vorbis\n"
    "  --lyrics LYRICS   timed lyrics: LRC (a time per line), enhanced LRC (a time per word) or UltraStar .txt\n"
    "  --title TEXT      the song's title on the loading card (default: the lyrics' title tag, or the file's name)\n"
    "  --artist TEXT     the song's artist (default: the lyrics' artist tag)\n"
    "  --force           replace OUTPUT_FOLDER when it exists\n";

int refuse(const std::string& why)
{
    std::fprintf(stderr, "tavoFrameworkMakeShow: %s\n%s", why.c_str(), usage);
    return MakeShowResult::BadInput;
}

}  // namespace

int main(int argc, char** argv)
{
    MakeShowOptions options;
    struct Valued {
        const char* name;
        std::string* value;
    };
    const Valued valued[] = {{"--music", &options.music},
                             {"--lyrics", &options.lyrics},
                             {"--title", &options.title},
                             {"--artist", &options.artist}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == "--force") {
            options.force = true;
            continue;
        }
        bool known = false;
        for (const Valued& option : valued)
            if (argument == option.name) {
                if (i + 1 >= argc)
                    return refuse(argument + " needs a value");
                *option.value = argv[++i];
                known = true;
            }
        if (known)
            continue;
        if (argument.rfind("--", 0) == 0)
            return refuse("unknown option " + argument);
        if (!options.output.empty())
            return refuse("one output folder only, not also " + argument);
        options.output = argument;
    }
    if (options.music.empty() || options.lyrics.empty() || options.output.empty())
        return refuse("--music, --lyrics and an output folder are needed");

    const MakeShowResult result = ShowMaker::make(options, stdout, stderr);
    if (result.status != MakeShowResult::Made)
        std::fprintf(stderr, "tavoFrameworkMakeShow: %s\n", result.message.c_str());
    return result.status;
}
