// The editor's drawing space and its drawing helpers. The space is an orthographic projection over
// the current viewport in which x runs from 0 (left) to 1 (right) and y from 0 (bottom) to 1 (top),
// pushed and popped around a drawing. The helpers draw immediate-mode primitives in it.
#pragma once

#include "platform/OpenGL.h"

namespace tavoFramework {

// Pushes the projection matrix and sets the unit projection, then pushes an identity modelview
// matrix. Leaves the modelview matrix mode current.
void pushUnitView();

// Pops both matrices pushed by pushUnitView. Leaves the modelview matrix mode current.
void popUnitView();

// Blending by source alpha (source alpha, one minus source alpha) for the scope of the object;
// leaves blending off.
class AlphaBlending {
public:
    AlphaBlending();
    ~AlphaBlending();
    AlphaBlending(const AlphaBlending&) = delete;
    AlphaBlending& operator=(const AlphaBlending&) = delete;
};

// One glBegin/glEnd batch of `mode` primitives for the scope of the object, with the vertices
// given as the shapes they make. The colour may change between shapes, nothing else.
class Primitives {
public:
    explicit Primitives(GLenum mode) { glBegin(mode); }
    ~Primitives() { glEnd(); }
    Primitives(const Primitives&) = delete;
    Primitives& operator=(const Primitives&) = delete;

    void colour(float r, float g, float b) { glColor3f(r, g, b); }
    void colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
    void vertex(float x, float y) { glVertex2f(x, y); }
    // Two vertices: a line in GL_LINES.
    void line(float x0, float y0, float x1, float y1);
    // The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1): a rectangle in GL_QUADS.
    void rectangle(float x0, float y0, float x1, float y1);
};

// The rectangle from (x0, y0) to (x1, y1) shaded from colour `from` along y0 to colour `to` along
// y1 (RGBA each). Leaves the current colour at `to`.
void shadedRectangle(float x0, float y0, float x1, float y1, const float (&from)[4], const float (&to)[4]);

// The rectangle from (x0, y0) to (x1, y1) with the whole bound texture, its top row at y1.
void texturedRectangle(float x0, float y0, float x1, float y1);

}  // namespace tavoFramework
