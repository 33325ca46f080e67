// The system clipboard through SDL's video subsystem (the display the windows use).
#include "platform/Clipboard.h"

#include <SDL.h>

namespace tavoFramework {
namespace platform {

bool setClipboardText(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string clipboardText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

}  // namespace platform
}  // namespace tavoFramework
