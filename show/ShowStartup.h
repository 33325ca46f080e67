// The show's start-up between its window and its main loop: the sound library, the music, the
// controllers with the sync file, the texture manager and the layers. The show's owner (Show) and
// the benchmarks take these steps, so the benchmarks measure the steps the show takes.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "platform/audio/Sound.h"

namespace tavoFramework {

class Demo;
class Sync_ControllerList;

// Starts the sound library from version 3.75 on (the output device named `audioDevice`, empty for
// the system's default, 44.1 kHz, a 2000 ms buffer, the spectrum on; a library that does not start
// leaves the show silent), then decodes the show's music on a worker thread, so that the decoding
// overlaps the loading. The result is the stream, or none when it cannot be opened (named in a
// WARNING). Nothing else may use the sound module until the result is taken; the main loop needs
// it, the loading does not.
std::future<sound::Stream*> startSoundInBackground(const std::string& audioDevice = std::string());

// Gives `demo` a texture manager and `controllers` (borrowed, living as long as `demo`), reads
// the sync file into them and builds the show's layers for a width x height picture.
void prepareShow(Demo& demo, Sync_ControllerList* controllers, int width, int height, bool startGate);

// The folders of the resources folder whose files the show loads (names in the system's style),
// watched for changed files: the show's pictures at the top, the sync file, music and loading
// picture in data\ and data\textures\, the prompter's files in karaoke\, the editor's buttons in
// editor\. A file the show starts to load from another folder needs its folder here.
const std::vector<std::string>& showWatchedFolders();

// Draws the show's first frame once into the back buffer, unswapped, and clears it again, so that
// the driver compiles what a frame needs (its programs for these blend, texture and target
// states) while the last loading picture is still on screen: the first frame of the main loop
// then costs what a later one does. The layers keep their state: the frame has delta 0 and no
// spectrum, so the lights' phase and level stay where they are. Only after a successful load.
void warmUpShow(Demo& demo);

}  // namespace tavoFramework
