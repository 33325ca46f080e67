// Shader programs: one-stage programs that draw, compile and link failures with their messages,
// uniform look-up, long names, deletion.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "gl/GL_Shader.h"
#include "platform/GLContext.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/GLTestContext.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

// Passes the vertex colour through, so the drawn colour comes from the fragment side alone.
const char* const passVertex = "void main() { gl_FrontColor = gl_Color; gl_Position = ftransform(); }";
// Ignores the vertex colour and sets green, so a green pixel proves the vertex stage ran.
const char* const greenVertex = "void main() { gl_FrontColor = vec4(0.0, 1.0, 0.0, 1.0); gl_Position = ftransform(); }";
const char* const blueFragment = "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }";
// Uses an undeclared name, so compiling fails and the log names it.
const char* const brokenFragment = "void main() { gl_FragColor = undeclared; }";

// A red quad over the whole viewport in immediate mode. Any colour but red read back comes from
// the bound program.
void drawRedQuad()
{
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

bool startsWith(const std::string& text, const std::string& start)
{
    // A text shorter than the start compares unequal, so it gives false.
    return text.compare(0, start.size(), start) == 0;
}

TEST(Shader, OneStageProgramsBuildAndDraw)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
        std::array<std::uint8_t, 4> drawn;  // a red quad drawn with the program
    } cases[] = {
        {"fragmentOnly", nullptr, blueFragment, {0, 0, 255, 255}},
        {"vertexOnly", greenVertex, nullptr, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        GL_Shader shader;
        // A null source means that stage is not built. Only the given one is compiled and kept.
        shader.create(c.name, c.vertex, c.fragment);
        EXPECT_TRUE(shader.usable);
        EXPECT_NE(shader.program, 0u);
        EXPECT_EQ(shader.shaders.size(), 1u);
        const std::vector<std::string> messages = trace.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(startsWith(messages[0], std::string("INFO (shaderCompiler): (") + c.name + ") - shader created! (Log: "))
            << messages[0];

        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(shader.program);
        drawRedQuad();
        glUseProgram(0);
        // Pixel (1, 1) lies inside the 4 x 4 window the quad covers.
        EXPECT_EQ(readPixel(1, 1), c.drawn);
    }
}

TEST(Shader, ACompileErrorGivesTwoMessagesAndProgramZero)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    TraceCapture trace;
    // Held in a unique_ptr so the object can be destroyed partway through the test and the
    // deletion of its stages checked.
    auto shader = std::make_unique<GL_Shader>();
    shader->create("broken", passVertex, brokenFragment);

    EXPECT_FALSE(shader->usable);
    EXPECT_EQ(shader->program, 0u);
    const std::vector<std::string> messages = trace.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(startsWith(messages[0], "WARNING (shaderCompiler): (broken) - Unable to compile shader source: ")) << messages[0];
    // The first message carries the compiler log after the fixed prefix. The second is a fixed
    // error line.
    EXPECT_NE(messages[0].find("undeclared"), std::string::npos) << "the compile log names the fault: " << messages[0];
    EXPECT_EQ(messages[1], "ERROR (shaderCompiler): (broken) - Unable to compile shader!");

    // The vertex stage compiled: it stays listed until the object goes.
    ASSERT_EQ(shader->shaders.size(), 1u);
    // The compiled vertex stage is kept although the program is 0.
    const GLuint vertexShader = shader->shaders[0];
    EXPECT_TRUE(glIsShader(vertexShader));
    // Destroying the object deletes the stages it still lists.
    shader.reset();
    EXPECT_FALSE(glIsShader(vertexShader));

    // Drawing with program 0 is fixed-function drawing.
    glUseProgram(0);
    // With program 0 the quad comes out red, as fixed-function drawing gives.
    glClear(GL_COLOR_BUFFER_BIT);
    drawRedQuad();
    EXPECT_EQ(readPixel(1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(Shader, ALinkFailureStillCountsAsCreatedAndCarriesTheLinkLog)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    TraceCapture trace;
    GL_Shader shader;
    // Compiles alone; the linker finds no body for the declared function.
    shader.create("unlinked", passVertex, "vec4 shade(); void main() { gl_FragColor = shade(); }");
    // Only a compile failure clears usable. A link failure keeps usable set and a nonzero program.
    EXPECT_TRUE(shader.usable);
    EXPECT_NE(shader.program, 0u);
    GLint linked = 1;
    // The link status is read from GL directly, since create reports a link failure only through
    // the log in its message.
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 0);
    const std::vector<std::string> messages = trace.messages();
    ASSERT_FALSE(messages.empty());
    const std::string start = "INFO (shaderCompiler): (unlinked) - shader created! (Log: ";
    ASSERT_TRUE(startsWith(messages[0], start)) << messages[0];
    // The message must run more than one character past the prefix, so the link log in it is not
    // empty.
    EXPECT_GT(messages[0].size(), start.size() + 1) << "the link log is in the message";
}

TEST(Shader, UniformLookUpWarnsOnlyForAMissingName)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    GL_Shader shader;
    shader.create("tinted", passVertex, "uniform float tint; void main() { gl_FragColor = vec4(tint); }");
    TraceCapture trace;
    // A declared, used uniform has a location of zero or more and causes no message.
    EXPECT_GE(shader.uniformLocation("tint"), 0);
    EXPECT_TRUE(trace.messages().empty());
    // A missing name gives -1 and one warning naming the uniform and the shader.
    EXPECT_EQ(shader.uniformLocation("missing"), -1);
    EXPECT_EQ(trace.messages(), std::vector<std::string>{
                                 "WARNING (shaderAccess): unable to retrieve the following uniform variable: missing for shader: tinted"});
}

TEST(Shader, NamesKeepUpTo511CharactersInEveryMessage)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    // 511 characters are kept whole. A longer name is cut to its first 511, in the stored name and
    // in each message alike.
    const std::string longest(511, 'n');
    for (const std::string& given : {longest, longest + "cut"}) {
        TraceCapture trace;
        GL_Shader shader;
        // With no vertex stage and a broken fragment, plus one missing uniform, there are three
        // messages. The first carries a compiler log and is not compared.
        shader.create(given.c_str(), nullptr, brokenFragment);
        shader.uniformLocation("missing");
        EXPECT_EQ(std::string(shader.name), longest);
        const std::vector<std::string> messages = trace.messages();
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[1], "ERROR (shaderCompiler): (" + longest + ") - Unable to compile shader!");
        EXPECT_EQ(messages[2], "WARNING (shaderAccess): unable to retrieve the following uniform variable: missing for shader: " + longest);
    }
}

TEST(Shader, DestructionDeletesTheProgramAndItsShaders)
{
    GLTestContext context(4, 4);
    ASSERT_TRUE(context.valid());
    auto shader = std::make_unique<GL_Shader>();
    shader->create("pair", passVertex, blueFragment);
    const GLuint program = shader->program;
    // The stage list is copied before reset, because the object holding it goes away.
    const std::vector<GLuint> stages = shader->shaders;
    ASSERT_EQ(stages.size(), 2u);
    shader.reset();
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint stage : stages)
        EXPECT_FALSE(glIsShader(stage));
}

TEST(Shader, AnObjectOutlivingItsContextEndsWithoutGLCalls)
{
    // The object is made outside the context's scope so it outlives that context.
    auto shader = std::make_unique<GL_Shader>();
    {
        GLTestContext context(4, 4);
        ASSERT_TRUE(context.valid());
        // The test context is current while it exists and no longer after its scope ends. The
        // object is destroyed with no current context.
        EXPECT_TRUE(platform::glContextCurrent());
        shader->create("orphan", passVertex, blueFragment);
    }
    EXPECT_FALSE(platform::glContextCurrent());
    // Destruction with no current context makes no GL calls. The GL names went away with the
    // context.
    shader.reset();  // the names went with the context; nothing is deleted
}

}  // namespace
