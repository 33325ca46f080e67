// Must not build: the sound is played and analysed without the video file writer.
#include "platform/video/VideoEncoder.h"
