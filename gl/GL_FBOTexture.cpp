// Framebuffer textures: making the framebuffer objects behind the colour texture and releasing
// it all; binding is the same as for any texture.
#include "gl/GL_FBOTexture.h"

#include <cassert>

#include "gl/RenderSavings.h"
#include "platform/Trace.h"

namespace tavoFramework {

namespace {
// The trace line for a completeness status.
void reportStatus(GLenum status, GLint width, GLint height)
{
    const char* module = "fboCreator";
    // Only a complete framebuffer is reported as INFO, with its size; each listed incompleteness
    // is an ERROR that names it, and any other status value is a WARNING.
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
        Trace::write(INFO, module, "FBO successfully created (%d * %d)", width, height);
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT");
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT");
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT");
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_FORMATS_EXT");
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT");
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        Trace::write(ERROR, module, "FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT");
        return;
    case GL_FRAMEBUFFER_UNSUPPORTED:
        Trace::write(ERROR, module, "FRAMEBUFFER_UNSUPPORTED_EXT");
        return;
    default:
        Trace::write(WARNING, module, "glCheckFramebufferStatusEXT: unknown return");
        return;
    }
}

}  // namespace

// Besides the framebuffers and renderbuffers, the colour texture goes too: the object owns it and
// nothing else deletes it. Names go back to their unmade values so a second release deletes nothing.
void GL_FBOTexture::release()
{
    // The default framebuffer becomes the target again, and no renderbuffer or texture stays bound
    // on the names about to be deleted.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A zero name, as left by an object made without depth or never made, is ignored by glDelete*,
    // so this needs no check.
    glDeleteRenderbuffers(1, &depthStencilRenderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
    // The colour renderbuffer and the resolve framebuffer exist only for multisampled objects,
    // which are the ones whose resolveFramebuffer holds a real name.
    if (resolveFramebuffer != noResolveFramebuffer) {
        glDeleteRenderbuffers(1, &colorRenderbuffer);
        glDeleteFramebuffers(1, &resolveFramebuffer);
    }
    glDeleteTextures(1, &textureId);
    depthStencilRenderbuffer = 0;
    framebuffer = 0;
    colorRenderbuffer = 0;
    resolveFramebuffer = noResolveFramebuffer;
    textureId = 0;
}

// Leaves 2D texturing enabled on the active unit and nothing bound.
void GL_FBOTexture::create(GLint width, GLint height, GLint samples, Depth depth)
{
    assert(samples >= 0 && "GL_FBOTexture::create: the sample count is 0 (single-sample) or a count of samples");
    if (samples == 1 && renderSavings())
        samples = 0;
    const bool withDepth = depth == WITH_DEPTH || !renderSavings();
    this->width = width;
    this->height = height;
    // Matches the internal format of the texture image and of the multisampled colour storage
    // below.
    format = GL_RGB;

    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glGenFramebuffers(1, &framebuffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer allocates width x height texels without uploading any; their contents are
    // undefined until something is drawn into them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);

    if (samples == 0) {
        // Drawing goes straight into the texture.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depthStencilRenderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthStencilRenderbuffer);
            // One packed depth-and-stencil renderbuffer serves both attachment points, so depth
            // and stencil always share one size and sample count.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilRenderbuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilRenderbuffer);
        }
        // With this value, endFbo skips the resolve blit and release skips the multisample names.
        resolveFramebuffer = noResolveFramebuffer;
    } else {
        // Drawing goes into multisampled renderbuffers; endFbo resolves them into the texture,
        // which is the colour attachment of the resolve framebuffer.
        glGenRenderbuffers(1, &colorRenderbuffer);
        // The resolve framebuffer holds only the texture; endFbo blits the multisampled colour
        // into it.
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, 0);
        // Rebinding the drawing framebuffer is needed so the attachments that follow, and the
        // status check at the end, apply to it rather than to the resolve framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        // The renderbuffer has the texture's size because the resolve blit in endFbo copies the
        // same width x height rectangle from one to the other.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer);
        if (withDepth) {
            glGenRenderbuffers(1, &depthStencilRenderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthStencilRenderbuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilRenderbuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilRenderbuffer);
        }
    }

    // The status is read while the drawing framebuffer is still bound: the plain one when samples
    // is 0, the multisampled one otherwise.
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER);
    // Everything is unbound only after the status is read, so the object leaves no texture,
    // renderbuffer or framebuffer bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    reportStatus(status, width, height);
}

}  // namespace tavoFramework
