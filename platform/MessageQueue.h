// The thread's message queue: taking, posting, sending and dispatching window messages.
#pragma once

#include "platform/WindowMessages.h"

namespace tavoFramework {
namespace platform {

struct Message {
    WindowHandle window = nullptr;  // none for thread messages such as WM_QUIT
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Takes the next message of this thread's queue, removing it, without waiting. System events are
// turned into messages first. Returns false when the queue is empty.
bool peekMessage(Message& out);

// Appends a message for a window to the queue; it is delivered when taken and dispatched.
void postMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

// Appends WM_QUIT with the exit code in wParam. Safe to call without any window.
void postQuitMessage(int exitCode);

// Calls the window's procedure at once and returns its result; 0 for a window that is gone.
LRESULT sendMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

// Character translation step of the classic loop; key messages need nothing further here.
void translateMessage(const Message& message);

// Hands a taken message to its window's procedure; 0 when it has no live window.
LRESULT dispatchMessage(const Message& message);

// Default handling: WM_CLOSE destroys the window (a later WM_DESTROY reaches its procedure);
// everything else returns 0.
LRESULT defaultWindowProcedure(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
}  // namespace tavoFramework
