// The editor's unit drawing space and its drawing helpers.
#include "editor/EditorView.h"

namespace tavoFramework {

void pushUnitView()
{
    glMatrixMode(GL_PROJECTION);
    // The projection is pushed before it is replaced, so popUnitView restores whatever projection
    // the show had set.
    glPushMatrix();
    glLoadIdentity();
    // Maps x 0 to 1 and y 0 to 1 onto the whole viewport, whatever its size in pixels.
    gluOrtho2D(0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popUnitView()
{
    glMatrixMode(GL_PROJECTION);
    // Pops in the order pushed, ending in modelview mode as pushUnitView left it.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

AlphaBlending::AlphaBlending()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

AlphaBlending::~AlphaBlending()
{
    // Blending ends off even when it was on before the object was made.
    glDisable(GL_BLEND);
}

void Primitives::line(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
}

void Primitives::rectangle(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

void shadedRectangle(float x0, float y0, float x1, float y1, const float (&from)[4], const float (&to)[4])
{
    Primitives quad(GL_QUADS);
    // The colour set before the first pair holds for the y0 corners and the second for the y1
    // corners, so GL blends a vertical gradient between them.
    quad.colour(from[0], from[1], from[2], from[3]);
    quad.vertex(x0, y0);
    quad.vertex(x1, y0);
    quad.colour(to[0], to[1], to[2], to[3]);
    quad.vertex(x1, y1);
    quad.vertex(x0, y1);
}

void texturedRectangle(float x0, float y0, float x1, float y1)
{
    Primitives quad(GL_QUADS);
    // t 1 at y0 and t 0 at y1 put the texture's first row at the top.
    glTexCoord2f(0, 1);
    quad.vertex(x0, y0);
    glTexCoord2f(1, 1);
    quad.vertex(x1, y0);
    glTexCoord2f(1, 0);
    quad.vertex(x1, y1);
    glTexCoord2f(0, 0);
    quad.vertex(x0, y1);
}

}  // namespace tavoFramework
