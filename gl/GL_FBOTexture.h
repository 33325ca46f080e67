// The colour texture of a framebuffer object: drawn into between beginFbo and endFbo, then bound
// like any texture. Multisampled objects draw into renderbuffers and resolve into the texture.
#pragma once

#include "gl/GL_Texture.h"

namespace tavoFramework {

class GL_FBOTexture : public GL_Texture {
public:
    void release() override;  // deletes the framebuffers, renderbuffers and the colour texture

    // Whether the framebuffer gets a depth and stencil buffer. Buffers that only ever receive
    // full-screen copies and filters read no depth and go without.
    enum Depth { WITH_DEPTH, WITHOUT_DEPTH };

    // Makes the GL objects: sample count 0 renders straight into the texture, any other count into
    // multisampled renderbuffers resolved by endFbo. A count of 1 asks for one sample, which
    // drivers may round up to several: with the render savings on it is made as count 0, the same
    // pixels without the multisampled storage and the resolve. Reports the framebuffer status to
    // the trace. WITHOUT_DEPTH is honoured with the render savings on.
    void create(GLint width, GLint height, GLint samples, Depth depth = WITH_DEPTH);

    static constexpr GLuint noResolveFramebuffer = static_cast<GLuint>(-1);

    GLuint framebuffer = 0;
    GLuint colorRenderbuffer = 0;        // only when multisampled
    GLuint depthStencilRenderbuffer = 0;  // 0 when made without depth
    GLuint resolveFramebuffer = noResolveFramebuffer;  // -1 when not multisampled
};

}  // namespace tavoFramework
