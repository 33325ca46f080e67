// Must not build: the fonts wrap FreeType and fontconfig and know nothing of the sound.
#include "platform/audio/Sound.h"
