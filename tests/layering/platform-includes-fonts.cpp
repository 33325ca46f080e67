// Must not build: the platform's own folder is a library apart from its subfolders, which wrap
// libraries of their own (here FreeType and fontconfig).
#include "platform/fonts/FontFace.h"
