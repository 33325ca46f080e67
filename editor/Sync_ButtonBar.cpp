// Picture buttons of the editor: drawing and hit tests.
#include "editor/Sync_ButtonBar.h"

#include "editor/EditorView.h"
#include "gl/GL_Texture.h"
#include "platform/OpenGL.h"

namespace tavoFramework {

void Sync_ButtonBar::addButton(GL_Texture* texture, std::int32_t id, float offsetX, float offsetY)
{
    buttons.push_back(Sync_Button{offsetX, offsetY, texture, id});
}

void Sync_ButtonBar::drawBar(float x, float y)
{
    // The origin is kept so that hitTest checks the place the bar was last drawn.
    originX = x;
    originY = y;
    pushUnitView();
    {
        const AlphaBlending blending;
        glColor3f(1, 1, 1);
        // The translation lands on the identity modelview that pushUnitView set, so each offset
        // counts from (x, y).
        glTranslatef(x, y, 0);
        for (const Sync_Button& button : buttons) {
            const float bx = button.offsetX;
            const float by = button.offsetY;
            if (button.texture)
                button.texture->bind(GL_TEXTURE0);
            texturedRectangle(bx - 0.005f, by - 0.005f, bx + 0.03f, by + 0.06f);
            if (button.texture)
                button.texture->unbind();
        }
    }
    popUnitView();
}

std::int32_t Sync_ButtonBar::hitTest(float mx, float my) const
{
    const float dx = mx - originX;
    const float dy = my - originY;
    for (const Sync_Button& button : buttons)
        if (button.offsetX <= dx && dx <= button.offsetX + 0.025f && button.offsetY <= dy && dy <= button.offsetY + 0.05f)
            return button.id;
    return -1;
}

}  // namespace tavoFramework
