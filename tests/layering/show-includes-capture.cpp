// Must not build: the show's assembly serves the show programs, which do not capture.
#include "show/capture/ShowCapture.h"
