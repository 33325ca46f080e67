// The F10 frame-time read-out.
#include "runtime/Demo_FrameTimeOverlay.h"

#include <cstdio>

#include "platform/OpenGL.h"
#include "platform/Window.h"

namespace tavoFramework {

namespace {

constexpr float graphTop = 0.25f;       // y of a zero frame time, screen heights from the top
constexpr float graphScale = 4.0f;      // screen heights per second of frame time
constexpr float graphBottom = 0.99f;    // where longer frames are held, just inside the picture

}  // namespace

void Demo_FrameTimeOverlay::drawSamples(std::uint32_t from, std::uint32_t to, float red, float green, float blue) const
{
    glBegin(GL_LINE_STRIP);
    for (std::uint32_t i = from; i < to; ++i) {
        const float y = graphTop + graphScale * history[i];
        if (y > graphBottom)
            glColor3f(1.0f, 0.0f, 1.0f);
        else
            glColor3f(red, green, blue);
        glVertex2f(static_cast<float>(i) / 1000.0f, y > graphBottom ? graphBottom : y);
    }
    glEnd();
}

void Demo_FrameTimeOverlay::draw(float delta, WindowHandle window)
{
    history[nextIndex] = delta;
    nextIndex = (nextIndex + 1) % HISTORY_SIZE;

    // Screen coordinates 0 to 1, y downwards; lighting off, no texture. Depth test and the current
    // program are left as the layers set them.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glPushMatrix();
    glDisable(GL_LIGHTING);
    gluOrtho2D(0.0, 1.0, 1.0, 0.0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Multiply the left quarter of the picture by a dark red-grey.
    glColor3f(0.25f, 0.2f, 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.25f, 0.0f);
    glVertex2f(0.25f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glDisable(GL_BLEND);

    // The samples since the last wrap in red, the older ones in olive; 4 screen heights per second
    // below a quarter of the height. A frame too long for the picture is held at its bottom edge
    // in magenta, so a slow machine shows a full graph instead of lines running off the picture.
    drawSamples(0, nextIndex, 1.0f, 0.0f, 0.0f);
    drawSamples(nextIndex, HISTORY_SIZE, 0.5f, 0.5f, 0.0f);

    glColor3f(1.0f, 1.0f, 1.0f);
    ++fps.frames;
    fps.time += delta;
    if (fps.time >= 0.5f) {
        fps.lastValue = 2 * fps.frames;
        fps.time = 0.0f;
        fps.frames = 0;
    }
    char title[32];
    std::snprintf(title, sizeof title, "FPS:  %d", static_cast<int>(fps.lastValue));
    platform::setWindowTitle(window, title);

    glColor3f(1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

}  // namespace tavoFramework
