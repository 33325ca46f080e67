// Must build: a layer may use every floor below it, the way the show's layers do.
#include "gl/GL_Texture.h"
#include "layers/Layer_PP.h"
#include "platform/OpenGL.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "sync/Sync_Controller.h"
