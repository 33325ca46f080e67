// Must not build: a layer does not know which show it is part of.
#include "show/ShowLayers.h"
