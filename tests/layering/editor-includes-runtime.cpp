// Must not build: the editor reaches the show only through its EditorHost, never the runtime.
#include "runtime/Demo.h"
