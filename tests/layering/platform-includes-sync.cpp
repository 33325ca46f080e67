// Must not build: the ground floor uses nothing of the project above it.
#include "sync/Sync_Controller.h"
