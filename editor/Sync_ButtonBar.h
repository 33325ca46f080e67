// A bar of picture buttons of the editor, drawn at an origin in the editor's unit space. A button's
// hit box (0.025 x 0.05 from its offset) is smaller than its picture (0.035 x 0.065, starting 0.005
// lower and further left).
#pragma once

#include <cstdint>
#include <vector>

namespace tavoFramework {

class GL_Texture;

struct Sync_Button {
    float offsetX = 0;  // relative to the bar's origin
    float offsetY = 0;
    GL_Texture* texture = nullptr;  // borrowed from the editor's texture manager; none draws untextured
    std::int32_t id = -1;
};

class Sync_ButtonBar {
public:
    void addButton(GL_Texture* texture, std::int32_t id, float offsetX, float offsetY);
    // Stores the origin and draws every button's picture there. Pushes and pops both matrices,
    // binds and unbinds the pictures on GL_TEXTURE0; leaves blending off.
    void drawBar(float x, float y);
    // Id of the first button whose hit box holds (mx, my); -1 for none.
    std::int32_t hitTest(float mx, float my) const;

    std::vector<Sync_Button> buttons;
    float originX = 0;  // set by every drawBar
    float originY = 0;
};

}  // namespace tavoFramework
