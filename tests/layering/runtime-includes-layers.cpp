// Must not build: the framework does not know the show's layers.
#include "layers/Layer_PP.h"
