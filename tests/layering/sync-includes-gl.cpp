// Must not build: controllers and the sync file know nothing of drawing.
#include "gl/GL_Texture.h"
