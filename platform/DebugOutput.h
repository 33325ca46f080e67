// The debugger output: where the framework writes what a developer reads.
#pragma once

namespace tavoFramework {
namespace platform {

// Standard error, unbuffered, in the order written: each call's text in one write, so a line
// written in one call is never torn by another thread's output. Text that cannot be written (a
// reader that went away) is dropped.
void debugOutput(const char* text);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
}  // namespace tavoFramework
