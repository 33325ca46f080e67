// Drop-down panels of the editor: drawing, hovering and picking.
#include "editor/Sync_ListPanel.h"

#include "editor/EditorView.h"
#include "gl/BitmapFont.h"
#include "platform/OpenGL.h"

namespace tavoFramework {

namespace {

// One row is 0.02 units; drawPanel and hitTest both step by it, so drawn rows and hit rows line
// up.
constexpr float ROW = 1.0f / 50.0f;

// A quad from (x0, y0) to (x1, y1) in `rgb`, alpha `left` at the left edge fading to 0.05 at the right.
void fadingQuad(float x0, float y0, float x1, float y1, float r, float g, float b, float left)
{
    // GL interpolates the colours across the quad, so alpha runs from `left` on the left edge down
    // to 0.05 on the right.
    Primitives quad(GL_QUADS);
    quad.colour(r, g, b, left);
    quad.vertex(x0, y0);
    quad.colour(r, g, b, 0.05f);
    quad.vertex(x1, y0);
    quad.vertex(x1, y1);
    quad.colour(r, g, b, left);
    quad.vertex(x0, y1);
}

}  // namespace

void Sync_ListPanel::addItem(const std::string& label, std::int32_t id)
{
    // Changing the items drops any hover, because the id it named may no longer match a row.
    hoveredId = -1;
    items.push_back(Sync_ListItem{label, id});
}

void Sync_ListPanel::drawPanel(const BitmapFont* font, const char* title, std::int32_t selectedId, float px, float py,
                               float panelWidth)
{
    // The position is recorded at each draw, so hover and hitTest test against the place drawn
    // last.
    x = px;
    y = py;
    width = panelWidth;
    const int n = shownCount();
    // For example, with 5 shown rows the frame ends at y - 0.01 - 0.1 = y - 0.11.
    const float bottom = y - 0.01f - static_cast<float>(n) / 50.0f;

    const AlphaBlending blending;
    // The first pass fills a dark backing; the second draws the same rectangle as a light outline
    // in line mode, which the line after the loop switches back to fill.
    for (int outline = 0; outline < 2; ++outline) {
        if (outline) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor4f(0.8f, 0.8f, 0.8f, 0.65f);
        } else {
            glColor4f(0, 0, 0, 0.65f);
        }
        Primitives(GL_QUADS).rectangle(x - 0.005f, y + 0.025f, x + width, bottom);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // Without a font the frame and highlights are drawn, no text.
    if (font)
        printText(font, x, y, 1, 1, 1, 1, "%s", title);
    for (int k = 0; font && k < n; ++k)
        printText(font, x + 0.01f, y - static_cast<float>(k + 1) * ROW, 1, 1, 1, 1, "%s",
                  items[static_cast<std::size_t>(k)].label.c_str());

    for (int k = 0; k < n; ++k) {
        const std::int32_t id = items[static_cast<std::size_t>(k)].id;
        // Rows with id -1 are never highlighted.
        if (id == -1)
            continue;
        const float x0 = x - 0.005f;
        const float x1 = x + width - 0.001f;
        const float y0 = y - static_cast<float>(k + 1) * ROW - 0.005f;
        const float y1 = y - static_cast<float>(k) * ROW - 0.005f;
        // The overlays are drawn in the order selected, hovered, marked, so a later one blends
        // over an earlier one on the same row.
        if (id == selectedId)
            fadingQuad(x0, y0, x1, y1, 1, 0.1f, 0.1f, 0.4f);
        if (id == hoveredId)
            fadingQuad(x0, y0, x1, y1, 0.5f, 0.5f, 0.5f, 0.6f);
        if (id == markedId)
            fadingQuad(x0, y0, x1, y1, 0.5f, 0.5f, 0.1f, 0.6f);
    }
}

void Sync_ListPanel::hover(float mx, float my)
{
    const float dx = mx - x;
    const float dy = my - y;
    // A closed panel opens only when the mouse enters its title strip: dx from 0 to width, dy from
    // -0.01 to 0.025.
    if (!open) {
        open = dx >= 0 && dx <= width && dy >= -0.01f && dy <= 0.025f;
        return;
    }
    hoveredId = hitTest(mx, my);
    const float n = static_cast<float>(items.size());
    // The panel closes sideways or below its last row, counted from items.size(); with 5 items
    // that is dy <= -0.105. Moving above the panel does not close it.
    if (dx < 0 || dx > width || dy <= -0.005f - n / 50.0f)
        open = false;
}

std::int32_t Sync_ListPanel::hitTest(float mx, float my) const
{
    if (!open)
        return -1;
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Row k's band reaches 0.005 past both its row lines, so neighbouring bands overlap by
        // 0.01 and the upper row wins. Only the left edge is tested here.
        const float top = y - static_cast<float>(k) * ROW + 0.005f;
        const float bottom = y - static_cast<float>(k + 1) * ROW - 0.005f;
        if (mx - x >= 0 && bottom <= my && my <= top)
            return items[k].id;
    }
    return -1;
}

}  // namespace tavoFramework
