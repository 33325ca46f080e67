// The system clipboard, as text.
#pragma once

#include <string>

namespace tavoFramework {
namespace platform {

// Puts `text` (UTF-8) on the system clipboard; false when the system refuses it (no display).
bool setClipboardText(const std::string& text);

// The text on the system clipboard; empty when it holds none, or no display is open.
std::string clipboardText();

}  // namespace platform
}  // namespace tavoFramework
