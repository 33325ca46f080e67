// Framebuffer textures and the FBO stack: what reaches the texture and when, nesting, the
// creation messages, the empty stack and release.
#include <gtest/gtest.h>

#include <array>

#include "gl/FboStack.h"
#include "gl/GL_FBOTexture.h"
#include "gl/RenderSavings.h"
#include "tests/gl/GLState.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/GLTestContext.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The texel at (x, y) of a framebuffer texture, read from the texture itself.
Rgb texel(GL_FBOTexture& fbo, int x, int y)
{
    // The buffer holds tightly packed RGB rows, width times height times 3 bytes; for the 640 x
    // 360 object that is 691200 bytes.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(fbo.width) * fbo.height * 3);
    glBindTexture(GL_TEXTURE_2D, fbo.textureId);
    // Rows are read with no padding so the index below is exact. With the default alignment of 4,
    // a 5-texel row of 15 bytes would be padded to 16 and every later row would drift. The setting
    // is left in place afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // This reads the texture, not the bound framebuffer. For a multisampled object that shows
    // whether the resolve has reached the texture yet.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Row-major index with three bytes per texel: (5, 5) in a 32-wide texture gives (5 * 32 + 5) *
    // 3 = 495.
    const std::size_t at = (static_cast<std::size_t>(y) * fbo.width + x) * 3;
    return {texels[at], texels[at + 1], texels[at + 2]};
}

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

GLuint boundRenderbuffer()
{
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    return static_cast<GLuint>(renderbuffer);
}

const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};

TEST(Fbo, SingleSampleDrawingIsInTheTextureAfterEndFbo)
{
    GLTestContext context(64, 64);
    ASSERT_TRUE(context.valid());
    TraceCapture trace;
    resetUnits();

    GL_FBOTexture fbo;
    fbo.create(640, 360, 0);
    // Creation reports success once, with the size in the message.
    EXPECT_EQ(trace.messages(), std::vector<std::string>{"INFO (fboCreator): FBO successfully created (640 * 360)"});
    EXPECT_EQ(fbo.resolveFramebuffer, GL_FBOTexture::noResolveFramebuffer);
    EXPECT_EQ(fbo.format, static_cast<GLenum>(GL_RGB));
    // Creation leaves texturing enabled on the active unit but binds no texture there, and it
    // unbinds the renderbuffer and the framebuffer.
    EXPECT_TRUE(texturingOn(GL_TEXTURE0));  // left enabled on the active unit
    EXPECT_EQ(textureOn(GL_TEXTURE0), 0u);
    EXPECT_EQ(boundRenderbuffer(), 0u);
    EXPECT_EQ(boundFramebuffer(), 0u);

    beginFbo(&fbo);
    EXPECT_EQ(boundFramebuffer(), fbo.framebuffer);
    clearTo(1, 0, 0);
    endFbo(&fbo);
    EXPECT_EQ(texel(fbo, 0, 0), red);
    // The opposite corner, (639, 359), shows the clear covered the whole 640 x 360 texture and not
    // just the window-sized part.
    EXPECT_EQ(texel(fbo, 639, 359), red);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Fbo, MultisampledTextureHoldsNothingNewUntilEndFbo)
{
    GLTestContext context(64, 64);
    ASSERT_TRUE(context.valid());
    for (GLint samples : {2, 4}) {
        SCOPED_TRACE(samples);
        TraceCapture trace;
        GL_FBOTexture fbo;
        fbo.create(32, 16, samples);
        EXPECT_EQ(trace.messages(), std::vector<std::string>{"INFO (fboCreator): FBO successfully created (32 * 16)"});
        // A sample count above zero gives a separate resolve framebuffer and a colour
        // renderbuffer. Drawing goes into that renderbuffer, not into the texture.
        ASSERT_NE(fbo.resolveFramebuffer, GL_FBOTexture::noResolveFramebuffer);
        EXPECT_TRUE(glIsRenderbuffer(fbo.colorRenderbuffer));

        beginFbo(&fbo);
        clearTo(0, 1, 0);
        endFbo(&fbo);
        EXPECT_EQ(texel(fbo, 5, 5), green);

        beginFbo(&fbo);
        clearTo(0, 0, 1);
        // Between beginFbo and endFbo the texture still holds the green of the earlier pass. The
        // blue clear is only in the multisampled renderbuffer until endFbo resolves it.
        EXPECT_EQ(texel(fbo, 5, 5), green);  // still the previous picture
        endFbo(&fbo);
        EXPECT_EQ(texel(fbo, 5, 5), blue);
        EXPECT_EQ(boundFramebuffer(), 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Each sample count gets its own object, released before the next pass.
        fbo.release();
    }
}

// A request for one sample is drawn single-sampled (drivers round a multisampled one sample up to
// several), and a buffer made without depth has none; with the render savings off both are made
// as asked: multisampled with a resolve, and with depth.
TEST(Fbo, OneSampleAndNoDepthFollowTheRenderSavings)
{
    GLTestContext context(64, 64);
    ASSERT_TRUE(context.valid());
    struct Case {
        bool savings;
        GL_FBOTexture::Depth depth;
        bool resolved;
        bool depthBuffer;
    };
    const Case cases[] = {
        {true, GL_FBOTexture::WITH_DEPTH, false, true},
        {true, GL_FBOTexture::WITHOUT_DEPTH, false, false},
        {false, GL_FBOTexture::WITH_DEPTH, true, true},
        {false, GL_FBOTexture::WITHOUT_DEPTH, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "savings " << c.savings << ", depth " << (c.depth == GL_FBOTexture::WITH_DEPTH));
        // The savings are read when create runs. They are set back to on right after create, so
        // the drawing below depends only on what create made.
        setRenderSavings(c.savings);
        TraceCapture trace;
        GL_FBOTexture fbo;
        fbo.create(32, 16, 1, c.depth);
        setRenderSavings(true);
        EXPECT_EQ(trace.messages(), std::vector<std::string>{"INFO (fboCreator): FBO successfully created (32 * 16)"});
        EXPECT_EQ(fbo.resolveFramebuffer != GL_FBOTexture::noResolveFramebuffer, c.resolved);
        EXPECT_EQ(fbo.depthStencilRenderbuffer != 0, c.depthBuffer);

        beginFbo(&fbo);
        GLint samples = -1;
        // GL_SAMPLES of the bound framebuffer is above zero only when the object draws
        // multisampled. That is the resolved case.
        glGetIntegerv(GL_SAMPLES, &samples);
        GLint depthBits = -1;
        // Any depth bits mean a depth-stencil renderbuffer is attached. With savings off it is
        // made even when WITHOUT_DEPTH was asked for.
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        clearTo(0, 1, 0);
        endFbo(&fbo);
        EXPECT_EQ(samples > 0, c.resolved);
        EXPECT_EQ(depthBits > 0, c.depthBuffer);
        EXPECT_EQ(texel(fbo, 5, 5), green);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        fbo.release();
    }
}

TEST(Fbo, NestedPairsRestoreTheOuterFramebufferAndViewport)
{
    GLTestContext context(64, 64);
    ASSERT_TRUE(context.valid());
    GL_FBOTexture outer, inner, innerMultisampled;
    outer.create(32, 16, 0);
    inner.create(8, 4, 0);
    innerMultisampled.create(12, 6, 4);
    // An odd window viewport, so putting it back is told apart from any default.
    glViewport(1, 2, 60, 50);
    const std::array<GLint, 4> windowViewport = {1, 2, 60, 50};

    for (GL_FBOTexture* nested : {&inner, &innerMultisampled}) {
        beginFbo(&outer);
        EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 16}));
        beginFbo(nested);
        // beginFbo sets the viewport to the object's own size.
        EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, nested->width, nested->height}));
        clearTo(0, 0, 1);
        endFbo(nested);
        EXPECT_EQ(boundFramebuffer(), outer.framebuffer);
        EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 16}));
        // This clear shows endFbo on the inner object rebound the outer one. It lands in the outer
        // texture, checked after its own endFbo.
        clearTo(1, 0, 0);  // lands in the outer object, not the window
        endFbo(&outer);
        EXPECT_EQ(boundFramebuffer(), 0u);
        EXPECT_EQ(viewport(), windowViewport);
        EXPECT_EQ(texel(outer, 3, 3), red);
        // In the multisampled pass the inner texture is still blue from the first pass. Only the
        // first pass proves this check.
        EXPECT_EQ(texel(inner, 3, 3), blue);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Fbo, EndFboOnAnEmptyStackRestoresTheWindowAndReportsDestroyed)
{
    GLTestContext context(64, 64);
    ASSERT_TRUE(context.valid());
    GL_FBOTexture fbo;
    fbo.create(8, 8, 0);
    TraceCapture trace;

    glViewport(0, 0, 64, 64);
    // The 64 x 64 viewport is pushed before shrinking to 8 x 8. The expectation below shows endFbo
    // on an empty stack gives this pushed viewport back.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, 8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer);
    // The framebuffer is bound by hand, so the stack holds nothing when endFbo is called.
    endFbo(&fbo);  // no beginFbo before it
    EXPECT_EQ(boundFramebuffer(), 0u);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 64, 64}));
    EXPECT_EQ(trace.messages(), std::vector<std::string>{"CRITICAL (fboStack): destroyed!"});

    // The stack stayed empty: a pair afterwards works and writes nothing.
    beginFbo(&fbo);
    // Still only the one message from the empty-stack call: the balanced pair writes nothing new.
    endFbo(&fbo);
    EXPECT_EQ(boundFramebuffer(), 0u);
    EXPECT_EQ(trace.messages().size(), 1u);
}

TEST(Fbo, AnIncompleteObjectIsReportedAndKeptForDrawing)
{
    GLTestContext context(16, 16);
    ASSERT_TRUE(context.valid());
    TraceCapture trace;
    GL_FBOTexture empty;
    // A 0 x 0 size gives attachments with no pixels. The object is reported incomplete, yet its
    // framebuffer name stays.
    empty.create(0, 0, 0);  // attachments without pixels
    EXPECT_EQ(trace.messages(), std::vector<std::string>{"ERROR (fboCreator): FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"});
    EXPECT_TRUE(glIsFramebuffer(empty.framebuffer));
    // Any error left queued by the incomplete creation is taken off and not checked.
    glGetError();
}

TEST(Fbo, ReleaseDeletesEveryObjectOfTheConfiguration)
{
    GLTestContext context(16, 16);
    ASSERT_TRUE(context.valid());
    for (GLint samples : {0, 2}) {
        SCOPED_TRACE(samples);
        GL_FBOTexture fbo;
        fbo.create(8, 8, samples);
        // Index 0 pairs the framebuffer with the depth-stencil renderbuffer. Index 1 pairs the
        // resolve framebuffer with the colour renderbuffer. Only a multisampled object fills index
        // 1, hence one or two objects checked.
        const GLuint framebuffers[] = {fbo.framebuffer, fbo.resolveFramebuffer};
        const GLuint renderbuffers[] = {fbo.depthStencilRenderbuffer, fbo.colorRenderbuffer};
        const GLuint texture = fbo.textureId;
        const int objects = samples == 0 ? 1 : 2;
        for (int i = 0; i < objects; ++i) {
            EXPECT_TRUE(glIsFramebuffer(framebuffers[i]));
            EXPECT_TRUE(glIsRenderbuffer(renderbuffers[i]));
        }

        fbo.release();
        for (int i = 0; i < objects; ++i) {
            EXPECT_FALSE(glIsFramebuffer(framebuffers[i]));
            EXPECT_FALSE(glIsRenderbuffer(renderbuffers[i]));
        }
        EXPECT_FALSE(glIsTexture(texture));
        // Release also resets the resolve framebuffer to the no-resolve marker, not just deleting
        // the name.
        EXPECT_EQ(fbo.resolveFramebuffer, GL_FBOTexture::noResolveFramebuffer);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(FboTexture, BindAndUnbindUseUnitsLikeEveryTexture)
{
    GLTestContext context(16, 16);
    ASSERT_TRUE(context.valid());
    GL_FBOTexture fbo;
    fbo.create(4, 4, 0);
    resetUnits();
    // bind puts the texture on unit 1 without enabling texturing there. Unit 0 keeps texturing on.
    fbo.bind(GL_TEXTURE1);
    EXPECT_TRUE(texturingOn(GL_TEXTURE0));
    EXPECT_FALSE(texturingOn(GL_TEXTURE1));
    EXPECT_EQ(textureOn(GL_TEXTURE1), fbo.textureId);
    // The active unit is moved away before unbind. unbind then works on unit 1, the unit bind was
    // given, and leaves unit 1 active.
    glActiveTexture(GL_TEXTURE0);
    fbo.unbind();
    EXPECT_EQ(activeUnit(), GL_TEXTURE1);
    EXPECT_EQ(textureOn(GL_TEXTURE1), 0u);
}

}  // namespace
