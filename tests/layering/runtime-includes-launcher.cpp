// Must not build: the launcher runs before the show, in the programs' start-up.
#include "platform/launcher/Launcher.h"
