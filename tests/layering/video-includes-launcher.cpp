// Must not build: the video file writer knows nothing of the launcher window.
#include "platform/launcher/Launcher.h"
