// A drop-down panel of the editor: a title that opens the panel when the mouse is on it, and rows
// of items that can be picked. Positions are in the editor's unit space (0 to 1, y up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavoFramework {

class BitmapFont;

// One row of a panel; id -1 is a separator that cannot be picked.
struct Sync_ListItem {
    std::string label;
    std::int32_t id = -1;
};

class Sync_ListPanel {
public:
    // Stores the position, then draws the frame, the title at (x, y), the rows (1/50 high, when
    // open) and their highlights: selected id red, hovered id grey, marked id yellow. Leaves
    // blending off.
    void drawPanel(const BitmapFont* font, const char* title, std::int32_t selectedId, float x, float y, float width);
    // Opens a closed panel when (mx, my) is on its title; an open one tracks the hovered row and
    // closes when the mouse leaves it to the left, the right or below.
    void hover(float mx, float my);
    // Id of the row at (mx, my) of an open panel (-1 for a separator); -1 when closed or off the rows.
    std::int32_t hitTest(float mx, float my) const;
    // Appends an item; the hovered id is cleared first.
    void addItem(const std::string& label, std::int32_t id);

    std::vector<Sync_ListItem> items;
    float x = 0;      // set by every drawPanel
    float y = 0;
    float width = 0;
    bool open = false;
    std::int32_t hoveredId = 0;
    std::int32_t markedId = -1;

private:
    int shownCount() const { return open ? static_cast<int>(items.size()) : 0; }
};

}  // namespace tavoFramework
