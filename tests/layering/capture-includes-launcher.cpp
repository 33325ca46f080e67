// Must not build: the capture renders off-screen at the size it is given, without the launcher.
#include "platform/launcher/Launcher.h"
