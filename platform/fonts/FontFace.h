// Finding an installed font face by its family name.
#pragma once

#include <string>

namespace tavoFramework {
namespace platform {

// The installed face that best matches `family` ("DejaVu Sans"), as fontconfig chooses it (a
// similar face when that family is missing): its file, its index inside the file and its family
// name. The file is empty when there is no face at all.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
};
FontFace findFontFace(const char* family);

}  // namespace platform
}  // namespace tavoFramework
