// A texture made from pixel data in memory (the texture manager makes one per image file).
#pragma once

#include "gl/GL_Texture.h"

namespace tavoFramework {

class GL_MemTexture : public GL_Texture {
public:
    void release() override;

    // pixels: width x height x (3 for GL_RGB, 4 for GL_RGBA) bytes, rows without gaps; the first row
    // becomes texture row t = 0. Leaves unit 0 active with this texture bound and texturing off there.
    // A texture that holds an image already keeps its GL name: the new image replaces the old one
    // in place, so whoever bound it by name draws the new picture.
    void upload(const unsigned char* pixels, GLint width, GLint height, GLenum format, GLint wrapS, GLint wrapT);

    // upload again with the wrap modes of the latest upload (GL_REPEAT before any).
    void replace(const unsigned char* pixels, GLint width, GLint height, GLenum format)
    {
        upload(pixels, width, height, format, wrapModeS, wrapModeT);
    }

    GLint wrapModeS = GL_REPEAT;  // of the latest upload
    GLint wrapModeT = GL_REPEAT;
};

}  // namespace tavoFramework
