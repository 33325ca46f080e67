// The stage lights: each light is a narrow beam quad, rotated by its swing, and a wide glow quad,
// both added onto a black picture. The light phase is integrated over frames, never derived from
// show time, so jumps in time do not change the lights.
#include "layers/Layer_Stagelight.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "gl/GL_Texture.h"
#include "gl/GL_TextureManager.h"
#include "gl/RenderSavings.h"
#include "platform/OpenGL.h"
#include "platform/Input.h"
#include "platform/QuitSignals.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "runtime/ShowConstants.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {


namespace {

const char* const module = "stagelight";
const char* const beamFile = "flare1.png";
const char* const glowFile = "flare2.png";

// Radians per second of "change stagelight" summed over every frame of the program's run; never
// reset, not even by a new load.
float lightPhase = 0;

struct Light {
    float x, y, z;     // position below the common offset (0, 0.5, 0)
    bool corner;       // corner lights: fixed tilt, magenta from the music level, 1.2 times larger
    float cornerTilt;  // degrees about z, corner lights only
};

const Light lights[Layer_Stagelight::LIGHT_COUNT] = {
    {-1.5f, 0.5f, 0.0f, false, 0},
    {-0.5f, 0.8f, -0.5f, false, 0},
    {0.0f, 0.5f, -1.0f, false, 0},
    {0.5f, 0.8f, -0.5f, false, 0},
    {1.5f, 0.5f, 0.0f, false, 0},
    {-3.0f, 0.95f, 0.0f, true, 45.0f},
    {3.0f, 0.95f, 0.0f, true, -45.0f},
};

constexpr float beamHalfWidth = 1.2f;
constexpr float glowHalfWidth = 2.2f;

// Binds `texture` to unit 0; without one, unit 0 draws untextured.
void useTexture(GL_Texture* texture)
{
    if (texture) {
        texture->bind(GL_TEXTURE0);
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// A light's quad hangs from its pivot: 2.5 units down, 4 units behind it.
void drawLightQuad(float halfWidth)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-halfWidth, 0.0f, -4.0f);
    glTexCoord2f(1, 0);
    glVertex3f(halfWidth, 0.0f, -4.0f);
    glTexCoord2f(1, 1);
    glVertex3f(halfWidth, -2.5f, -4.0f);
    glTexCoord2f(0, 1);
    glVertex3f(-halfWidth, -2.5f, -4.0f);
    glEnd();
}

// Texture coordinates from which a linear lookup can reach a texel of [first, last] (of `size`
// texels): it reads the two texels around coordinate x size - 0.5, so half a texel beyond either
// end, widened by one more texel for rounding. With GL_REPEAT a lit edge texel is also reached
// from the opposite edge.
void reach(int first, int last, int size, float& from, float& to)
{
    from = std::max(0.0f, (static_cast<float>(first) - 1.5f) / static_cast<float>(size));
    to = std::min(1.0f, (static_cast<float>(last) + 2.5f) / static_cast<float>(size));
    if (first == 0)
        to = 1.0f;
    if (last == size - 1)
        from = 0.0f;
}

// The scissor test and box in force before the lights limit their quads; a limit is cut to it.
struct OuterScissor {
    bool on = false;
    GLint box[4] = {};
};

// A point of texture space (s, t) and a convex polygon of them.
struct TexturePoint {
    double s, t;
};
using TexturePolygon = std::vector<TexturePoint>;

// The part of `polygon` where a * s + b * t + c >= 0.
TexturePolygon clipPolygon(const TexturePolygon& polygon, double a, double b, double c)
{
    TexturePolygon kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const TexturePoint& p = polygon[i];
        const TexturePoint& q = polygon[(i + 1) % polygon.size()];
        const double dp = a * p.s + b * p.t + c;
        const double dq = a * q.s + b * q.t + c;
        if (dp >= 0)
            kept.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
            const double f = dp / (dp - dq);
            kept.push_back({p.s + (q.s - p.s) * f, p.t + (q.t - p.t) * f});
        }
    }
    return kept;
}

TexturePolygon clipToRectangle(TexturePolygon polygon, double s0, double s1, double t0, double t1)
{
    polygon = clipPolygon(polygon, 1, 0, -s0);
    polygon = clipPolygon(polygon, -1, 0, s1);
    polygon = clipPolygon(polygon, 0, 1, -t0);
    return clipPolygon(polygon, 0, -1, t1);
}

// The bounding box, in texels, of the lit texels that a linear lookup anywhere in the texture
// rectangle [s0, s1] x [t0, t1] can read (a texel more on each side for rounding). False when
// none is lit there. A rectangle that reaches across an edge of the repeating picture counts
// whole rows or columns.
bool litTexelsWithin(const Layer_Stagelight::LitRegion& lit, double s0, double s1, double t0, double t1,
                     int& left, int& right, int& top, int& bottom)
{
    const int firstRow = static_cast<int>(std::floor(t0 * lit.height - 0.5)) - 1;
    const int lastRow = static_cast<int>(std::floor(t1 * lit.height - 0.5)) + 2;
    int firstColumn = static_cast<int>(std::floor(s0 * lit.width - 0.5)) - 1;
    int lastColumn = static_cast<int>(std::floor(s1 * lit.width - 0.5)) + 2;
    if (firstColumn < 0 || lastColumn > lit.width - 1) {
        firstColumn = 0;
        lastColumn = lit.width - 1;
    }
    left = lit.width;
    right = -1;
    top = lit.height;
    bottom = -1;
    const bool wraps = firstRow < 0 || lastRow > lit.height - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        const int row = ((r % lit.height) + lit.height) % lit.height;
        const std::vector<int>& columns = lit.litColumns[static_cast<std::size_t>(row)];
        const auto from = std::lower_bound(columns.begin(), columns.end(), firstColumn);
        const auto to = std::upper_bound(columns.begin(), columns.end(), lastColumn);
        if (from == to)
            continue;
        left = std::min(left, *from);
        right = std::max(right, *(to - 1));
        // Rows met across the edge lie outside [firstRow, lastRow] in the picture: they stretch
        // the box over the whole height, which stays conservative.
        top = std::min(top, wraps ? 0 : row);
        bottom = std::max(bottom, wraps ? lit.height - 1 : row);
    }
    return right >= 0;
}

// Where the points of a light quad land in the window under the matrices and viewport in force.
class WindowMapping {
public:
    WindowMapping()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }

    // The window position (x, y, pixels from the bottom-left) of the point with texture
    // coordinates (s, t) of a quad of half width `halfWidth`, and its clip w. False for a point at
    // or behind the eye, which has no position.
    bool toWindow(float halfWidth, double s, double t, double& x, double& y, double& w) const
    {
        // The quad's corners carry the texture coordinates (0, 0) to (1, 1) linearly.
        const double object[4] = {-halfWidth + 2.0 * halfWidth * s, -2.5 * t, -4.0, 1.0};
        double eye[4];
        double clip[4];
        for (int row = 0; row < 4; ++row) {
            eye[row] = 0;
            for (int column = 0; column < 4; ++column)
                eye[row] += modelview[column * 4 + row] * object[column];
        }
        for (int row = 0; row < 4; ++row) {
            clip[row] = 0;
            for (int column = 0; column < 4; ++column)
                clip[row] += projection[column * 4 + row] * eye[column];
        }
        if (!(clip[3] > 1e-6))
            return false;
        x = viewport[0] + (clip[0] / clip[3] + 1.0) * 0.5 * viewport[2];
        y = viewport[1] + (clip[1] / clip[3] + 1.0) * 0.5 * viewport[3];
        w = clip[3];
        return true;
    }

    GLint viewport[4];

private:
    GLdouble modelview[16];
    GLdouble projection[16];
};

constexpr double farOutside = 1e7;  // pixels: beyond any target, inside the int range

// Scissors to the window pixels [x0, x1) x [y0, y1) (rounded outwards), cut to the outer scissor.
// False, leaving the scissor as it was, for a box with nothing in it.
bool scissorTo(double x0, double y0, double x1, double y1, const OuterScissor& outer)
{
    GLint left = static_cast<GLint>(std::floor(std::max(x0, -farOutside)));
    GLint bottom = static_cast<GLint>(std::floor(std::max(y0, -farOutside)));
    GLint right = static_cast<GLint>(std::ceil(std::min(x1, farOutside)));
    GLint top = static_cast<GLint>(std::ceil(std::min(y1, farOutside)));
    if (outer.on) {
        left = std::max(left, outer.box[0]);
        bottom = std::max(bottom, outer.box[1]);
        right = std::min(right, outer.box[0] + outer.box[2]);
        top = std::min(top, outer.box[1] + outer.box[3]);
    }
    if (right <= left || top <= bottom)
        return false;
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, right - left, top - bottom);
    return true;
}

// Draws the quad limited to the window rectangle that holds every pixel of its part `lit`, one
// pixel wider on each side for rounding. Without a bound (a corner at or behind the eye) it is
// drawn within the outer scissor only.
void drawInBox(const Layer_Stagelight::LitRegion& lit, float halfWidth, const WindowMapping& mapping,
               const OuterScissor& outer)
{
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (float s : {lit.s0, lit.s1}) {
        for (float t : {lit.t0, lit.t1}) {
            double x, y, w;
            if (!mapping.toWindow(halfWidth, s, t, x, y, w)) {
                if (outer.on)
                    glScissor(outer.box[0], outer.box[1], outer.box[2], outer.box[3]);
                else
                    glDisable(GL_SCISSOR_TEST);
                drawLightQuad(halfWidth);
                return;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (scissorTo(left - 1.0, bottom - 1.0, right + 1.0, top + 1.0, outer))
        drawLightQuad(halfWidth);
}

constexpr int stripsPerQuad = 8;

// Draws the quad (half width `halfWidth`) in horizontal strips of window rows that together hold
// every pixel its lit texels can reach, each strip scissored to the columns the lit texels of its
// own rows reach: a swinging beam's box shrinks to the beam. Each window row belongs to one strip,
// so no pixel is drawn twice. False, drawing nothing, where the quad does not map affinely onto
// the window (its corners at different depths, or behind the eye); the caller then limits it to
// one box.
bool drawInStrips(const Layer_Stagelight::LitRegion& lit, float halfWidth, const WindowMapping& mapping,
                  const OuterScissor& outer)
{
    if (lit.litColumns.empty())
        return false;
    // Window positions of the texture corners (0, 0), (1, 0), (0, 1) and (1, 1).
    double windowX[4], windowY[4], depth[4];
    for (int corner = 0; corner < 4; ++corner) {
        if (!mapping.toWindow(halfWidth, corner & 1, corner >> 1, windowX[corner], windowY[corner], depth[corner]))
            return false;
    }
    for (int corner = 1; corner < 4; ++corner)
        if (std::fabs(depth[corner] - depth[0]) > 1e-9 * std::fabs(depth[0]))
            return false;
    // Affine: window = origin + s * (alongS) + t * (alongT).
    const double x0 = windowX[0], y0 = windowY[0];
    const double xs = windowX[1] - x0, ys = windowY[1] - y0;
    const double xt = windowX[2] - x0, yt = windowY[2] - y0;

    const TexturePolygon litBox = clipToRectangle({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, lit.s0, lit.s1, lit.t0, lit.t1);
    double bottom = 1e300, top = -1e300;
    for (const TexturePoint& p : litBox) {
        bottom = std::min(bottom, y0 + ys * p.s + yt * p.t);
        top = std::max(top, y0 + ys * p.s + yt * p.t);
    }
    const double firstRow = std::floor(std::max(bottom, -farOutside)) - 1.0;
    const double endRow = std::ceil(std::min(top, farOutside)) + 1.0;
    const double rowsPerStrip = std::ceil((endRow - firstRow) / stripsPerQuad);
    for (double stripStart = firstRow; stripStart < endRow; stripStart += rowsPerStrip) {
        const double stripEnd = std::min(stripStart + rowsPerStrip, endRow);
        // The part of the lit box whose window rows fall in the strip, a pixel wider each way.
        TexturePolygon band = clipPolygon(litBox, ys, yt, y0 - (stripStart - 1.0));
        band = clipPolygon(band, -ys, -yt, (stripEnd + 1.0) - y0);
        if (band.empty())
            continue;
        double s0 = 1e300, s1 = -1e300, t0 = 1e300, t1 = -1e300;
        for (const TexturePoint& p : band) {
            s0 = std::min(s0, p.s);
            s1 = std::max(s1, p.s);
            t0 = std::min(t0, p.t);
            t1 = std::max(t1, p.t);
        }
        int left, right, topRow, bottomRow;
        if (!litTexelsWithin(lit, s0, s1, t0, t1, left, right, topRow, bottomRow))
            continue;
        float reachS0, reachS1, reachT0, reachT1;
        reach(left, right, lit.width, reachS0, reachS1);
        reach(topRow, bottomRow, lit.height, reachT0, reachT1);
        const TexturePolygon litPart = clipToRectangle(band, reachS0, reachS1, reachT0, reachT1);
        if (litPart.empty())
            continue;
        double xMin = 1e300, xMax = -1e300;
        for (const TexturePoint& p : litPart) {
            xMin = std::min(xMin, x0 + xs * p.s + xt * p.t);
            xMax = std::max(xMax, x0 + xs * p.s + xt * p.t);
        }
        // Each strip keeps its own rows: a pixel row belongs to one strip only.
        if (scissorTo(xMin - 1.0, stripStart, xMax + 1.0, stripEnd, outer))
            drawLightQuad(halfWidth);
    }
    return true;
}

// Draws one light quad in the colour (red, green, blue). With the render savings on it draws only
// where it can change a pixel: a quad added in black (GL clamps the colour at 0), or with a black
// picture, adds nothing and is left out, and the rest is limited to where its picture is lit.
void drawLitQuad(const Layer_Stagelight::LitRegion& lit, float halfWidth, float red, float green, float blue,
                 const OuterScissor& outer)
{
    glColor3f(red, green, blue);
    if (renderSavings()) {
        if (lit.empty || (red <= 0.0f && green <= 0.0f && blue <= 0.0f))
            return;
        const WindowMapping mapping;
        if (!drawInStrips(lit, halfWidth, mapping, outer))
            drawInBox(lit, halfWidth, mapping, outer);
        return;
    }
    drawLightQuad(halfWidth);
}

// The pivot offset and size every quad of a light shares.
void placeQuad(const Light& light)
{
    glTranslatef(0.1f, 0.45f, 0.0f);
    glScalef(1.5f, 1.5f, 1.0f);
    if (light.corner)
        glScalef(1.2f, 1.2f, 1.0f);
}

// One of the two quads of every light: its picture (borrowed; none, or one without an image, and
// the quad is not drawn: it would add a flat colour over a large part of the screen), the
// picture's lit part and the quad's half width.
struct FlareQuad {
    GL_Texture* texture;
    const Layer_Stagelight::LitRegion& lit;
    float halfWidth;

    bool drawn() const { return texture && texture->textureId != 0; }
};

// The state the lights are drawn in: their own projection, the modelview at the lights' common
// offset (0, 0.5, 0), additive blending onto the cleared colour buffer, no depth writes, white,
// the beam picture on unit 0.
void beginLights(GL_Texture* beam)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, SHOW_ASPECT, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glColor3f(1, 1, 1);
    glTranslatef(0.0f, 0.5f, 0.0f);
    useTexture(beam);
}

// With the render savings on, the quads limit the scissor box to what they can light: the state in
// force before is saved here (and its box read, since a limit is cut to it) for endLights.
OuterScissor saveScissor()
{
    OuterScissor outer;
    if (renderSavings()) {
        glPushAttrib(GL_SCISSOR_BIT);
        outer.on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, outer.box);
    }
    return outer;
}

// One light from the common offset: its beam quad swung by the look's angle in the look's colour,
// then its glow quad at the light's place, not swung, in the colour squared.
void drawLight(const Light& light, const Layer_Stagelight::LightLook& look, const FlareQuad& beam,
               const FlareQuad& glow, const OuterScissor& outer)
{
    glPushMatrix();
    useTexture(beam.texture);
    glTranslatef(light.x, light.y, light.z);

    glPushMatrix();
    glRotatef(look.angle, 0.0f, 0.0f, 1.0f);
    placeQuad(light);
    if (beam.drawn())
        drawLitQuad(beam.lit, beam.halfWidth, look.red, look.green, look.blue, outer);
    useTexture(glow.texture);
    glPopMatrix();

    placeQuad(light);
    if (glow.drawn())
        drawLitQuad(glow.lit, glow.halfWidth, look.red * look.red, look.green * look.green, look.blue * look.blue,
                    outer);
    glPopMatrix();
}

// Restores the scissor state saved by saveScissor, turns blending off and leaves unit 0 with no
// texture.
void endLights(GL_Texture* beam)
{
    if (renderSavings())
        glPopAttrib();
    glDisable(GL_BLEND);
    if (beam) {
        beam->unbind();
    } else {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

}  // namespace

void Layer_Stagelight::prefetch()
{
    prefetchImageFile(beamFile);
    prefetchImageFile(glowFile);
}

bool Layer_Stagelight::load(GL_TextureManager* textures, Sync_ControllerList* controllers)
{
    beam = textures->getRequiredTexture(beamFile, GL_REPEAT, GL_REPEAT, module);
    glow = textures->getRequiredTexture(glowFile, GL_REPEAT, GL_REPEAT, module);

    beamLit = findLitRegion(beam);
    glowLit = findLitRegion(glow);

    intensity = controllers->findOrCreate("stagelight");
    swing = controllers->findOrCreate("rotate stagelight");
    phaseRate = controllers->findOrCreate("change stagelight");

    // Start gate: nothing else runs meanwhile; the loading picture stays on screen. A quit request
    // opens it too, and the main loop then ends at its first message.
    if (startGate) {
        while (platform::asyncKeyState(VK_CONTROL) == 0 && !platform::quitRequested())
            platform::sleepMs(100);
    }
    return true;
}

// Only the colour channels count: the layer clears the alpha of its target to 1 before it adds its
// quads, so no texel can change alpha. The texture binding of unit 0 comes back as it was.
Layer_Stagelight::LitRegion Layer_Stagelight::findLitRegion(GL_Texture* texture)
{
    LitRegion region;
    if (!texture || texture->textureId == 0 || texture->width <= 0 || texture->height <= 0)
        return region;
    const int width = texture->width;
    const int height = texture->height;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    GLint active = 0;
    GLint bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(active));

    int left = width, right = -1, top = height, bottom = -1;
    region.width = width;
    region.height = height;
    region.litColumns.assign(static_cast<std::size_t>(height), {});
    for (int row = 0; row < height; ++row) {
        const unsigned char* texel = pixels.data() + static_cast<std::size_t>(row) * width * 3;
        for (int column = 0; column < width; ++column, texel += 3) {
            if (texel[0] | texel[1] | texel[2]) {
                region.litColumns[static_cast<std::size_t>(row)].push_back(column);
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (right < 0) {
        region.empty = true;
        return region;
    }
    // Row 0 of the picture is texture coordinate t = 0, at the top of the quad.
    reach(left, right, width, region.s0, region.s1);
    reach(top, bottom, height, region.t0, region.t1);
    return region;
}

void Layer_Stagelight::update(const Demo_FrameTime& frameTime)
{
    frameDelta = frameTime.delta;
    float sum = 0;
    if (frameTime.spectrum) {
        for (int band = 0; band < 32; ++band)
            sum += frameTime.spectrum[band];
    }
    // The step is capped at the whole distance: at frames longer than 0.1 s an uncapped step
    // would overshoot the target and, above 0.2 s, swing further out every frame.
    float step = frameDelta * 10.0f;
    if (step > 1.0f)
        step = 1.0f;
    musicLevel = musicLevel + (sum / 10.0f - musicLevel) * step;

    // The phase advances here rather than in render, so a frame that is updated and not drawn
    // (a tool stepping the show up to a still) moves the lights exactly as a drawn one does. The
    // controllers were evaluated for this frame before its updates, so the rate is the one render
    // would read.
    if (phaseRate)
        lightPhase += phaseRate->value * frameDelta;
    phaseAdvanced = true;
}

Layer_Stagelight::LightLook Layer_Stagelight::lightLook(int light, float phase, float intensity, float swing,
                                                       float level)
{
    assert(light >= 0 && light < LIGHT_COUNT && "the stage has seven lights, 0 to 6");
    if (lights[light].corner)
        return {2.0f * level, level, 2.0f * level, lights[light].cornerTilt};
    const float k = static_cast<float>(light);
    const float p = phase;
    const float s = intensity;
    const float r = std::sin(k + p + 0.25f * level);
    const float g = std::sin(std::cos(0.5f * p - k / 3.0f) + k + p);
    return {s * r * r, s * g * g * g, s * std::cos(std::sin(0.5f * p - k / 3.0f) + k + p),
            25.0f * swing * std::sin(k + 0.4f * p)};
}

void Layer_Stagelight::render()
{
    beginLights(beam);

    // A frame drawn without an update (paused) still moves the lights on by the last delta.
    if (!phaseAdvanced)
        lightPhase += phaseRate->value * frameDelta;
    phaseAdvanced = false;

    const OuterScissor outer = saveScissor();
    const FlareQuad beamQuad{beam, beamLit, beamHalfWidth};
    const FlareQuad glowQuad{glow, glowLit, glowHalfWidth};
    for (int i = 0; i < LIGHT_COUNT; ++i)
        drawLight(lights[i], lightLook(i, lightPhase, intensity->value, swing->value, musicLevel), beamQuad, glowQuad,
                  outer);

    endLights(beam);
}

}  // namespace tavoFramework
