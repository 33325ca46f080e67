// Must not build: gl/ draws through the platform layer and never sees SDL.
#include <SDL.h>
