// Whether an OpenGL context is current on the calling thread.
#pragma once

namespace tavoFramework {
namespace platform {

// True while an OpenGL context is current on this thread. GL calls are only valid then: code that
// may run after the window is gone (destructors of static objects at process exit) checks it.
bool glContextCurrent();

}  // namespace platform
}  // namespace tavoFramework
