// The debugger output: where the framework writes what a developer reads (loading notes, INFO
// trace lines). It is shown on standard error only when asked for, with --debug or TAVO_DEBUG=1;
// what a user must read (warnings, failures) goes to standard error always, through errorOutput.
#pragma once

namespace tavoFramework {
namespace platform {

// Standard error, unbuffered, in the order written: each call's text in one write, so a line
// written in one call is never torn by another thread's output. Text that cannot be written (a
// reader that went away) is dropped. Nothing is written while the debugger output is not shown.
void debugOutput(const char* text);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the debugger output reaches standard error: at first when the environment holds
// TAVO_DEBUG with a value other than "" and "0"; a program's --debug turns it on.
bool debugOutputShown();
void showDebugOutput(bool shown);

// Standard error whatever the debugger output does, written as debugOutput writes it: for
// warnings, failures and anything else a user must read.
void errorOutput(const char* text);
void errorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
}  // namespace tavoFramework
