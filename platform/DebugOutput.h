// The debugger output: where the framework writes what a developer reads.
#pragma once

namespace tavoFramework {
namespace platform {

// Standard error, unbuffered, in the order written.
void debugOutput(const char* text);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
}  // namespace tavoFramework
