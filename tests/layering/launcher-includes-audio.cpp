// Must not build: the launcher window asks for a size and mode, and plays no sound.
#include "platform/audio/Sound.h"
