// Must not build: gl/ draws; the music reaches the show through the runtime.
#include "platform/audio/Sound.h"
