// A 2D texture as layers see it: bind to a unit, unbind, release. Units are enumerants
// (GL_TEXTURE0 + n), never indices.
#pragma once

#include "platform/OpenGL.h"

namespace tavoFramework {

class GL_Texture {
public:
    virtual ~GL_Texture() {}  // deletes no GL object; the holder calls release first (or never)

    // Enables 2D texturing before it switches units, so the enable lands on the unit active before
    // the call; then binds textureId on `unit` and remembers the unit for unbind. Every kind of
    // texture binds the same way.
    void bind(GLenum unit);
    // Binds no texture on the unit of the last bind, which is left active; 2D texturing stays as it was.
    void unbind();
    // Deletes the GL objects the texture owns; each kind owns different ones.
    virtual void release() = 0;

    GLuint textureId = 0;
    GLint width = 32;    // texels
    GLint height = 32;   // texels
    GLenum format = 0;   // GL_RGB or GL_RGBA once it holds an image
    GLenum boundUnit = GL_TEXTURE0;  // unit given to the last bind
};

}  // namespace tavoFramework
