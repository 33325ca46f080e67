// Must not build: the GL toolkit sits below the runtime.
#include "runtime/Demo.h"
