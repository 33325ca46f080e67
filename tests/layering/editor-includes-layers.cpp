// Must not build: the editor sits beside the layers and knows none of them.
#include "layers/Layer_PP.h"
