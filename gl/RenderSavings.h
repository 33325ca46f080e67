// Work the show leaves out because it cannot change a pixel: stage-light quads limited to where
// their pictures are lit, post-processor passes at rest skipped, single-sample buffers without
// multisampling or unused depth. On for the whole run; the pixel-identity test and the frame
// benchmark turn it off to draw the same frames the long way and compare.
#pragma once

namespace tavoFramework {

bool renderSavings();

// Takes effect for what is drawn from now on; framebuffers keep the configuration they were
// created with, so switch before loading the layers to compare whole frames.
void setRenderSavings(bool on);

}  // namespace tavoFramework
