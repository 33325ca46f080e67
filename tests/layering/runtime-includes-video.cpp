// Must not build: the running show never writes video files; only the capture does.
#include "platform/video/VideoEncoder.h"
