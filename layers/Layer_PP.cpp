// The post-processor: capture, then grade (colour modulation, glow, inverse glow, inversion,
// saturation, contrast), distort through a distortion picture, blur, overlay and fade.
#include "layers/Layer_PP.h"

#include <string>

#include "gl/Blur.h"
#include "gl/FboStack.h"
#include "gl/GL_TextureManager.h"
#include "gl/RenderSavings.h"
#include "gl/ScreenQuad.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {

const char* const module = "postprocessor";
const char* const distortionFile = "data\\textures\\distortion.png";

const char* const vertexSource =
    "void main()\n"
    "{\n"
    "    gl_FrontColor = gl_Color;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = ftransform();\n"
    "}\n";

// The fragment source in three parts: the declarations, the lookups and the grading. The post
// program joins all three; the program for distortions at rest (both at 0) replaces the lookups
// by the one lookup they all come down to then, t = the texture coordinate, without reading the
// distortion picture.
const char* const fragmentDeclarations =
    "uniform sampler2D base_tex;\n"
    "uniform sampler2D distort_tex;\n"
    "uniform float color_r, color_g, color_b;\n"
    "uniform float brighten;\n"
    "uniform float darken;\n"
    "uniform float saturation;\n"
    "uniform float contrast;\n"
    "uniform float invert;\n"
    "uniform float distort;\n"
    "uniform float distort_pixel;\n"
    "uniform float distort_pixel_anim;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec3 luminance = vec3(0.2125, 0.7154, 0.0721);\n"
    "    vec3 avg_luminance = vec3(0.5, 0.5, 0.5);\n";

// The green lookup takes three arguments: an offset equal in x and y, and a level-of-detail bias.
const char* const fragmentLookups =
    "    vec2 dist = texture2D(distort_tex, gl_TexCoord[0].xy + vec2(0.0, distort_pixel_anim)).xy * vec2(2.0, 2.0) - vec2(1.0, 1.0);\n"
    "    vec2 t = gl_TexCoord[0].xy + dist * distort_pixel;\n"
    "    vec3 ocol, col;\n"
    "    ocol = texture2D(base_tex, t).rgb;\n"
    "    col = ocol;\n"
    "    col.r = texture2D(base_tex, t + vec2(col.r / 50.0, sin(col.r * 2.0) / 20.0) * distort).r;\n"
    "    col.g = texture2D(base_tex, t + vec2(col.g / 20.0) * distort, cos(col.g * 2.0) / 50.0).g;\n"
    "    col.b = texture2D(base_tex, t - vec2(-cos(col.g * 10.0 + t.y * 2.0 + distort) / 2.5 - col.r, -col.b / 20.0) * distort * 2.0).b;\n";

// With both distortions at 0 every offset above is 0 and every lookup reads the capture at the
// texture coordinate (the capture has no mipmaps, so the green lookup's bias changes nothing).
const char* const fragmentRestLookup =
    "    vec2 t = gl_TexCoord[0].xy;\n"
    "    vec3 col = texture2D(base_tex, t).rgb;\n";

const char* const fragmentGrading =
    "    // image brightness (glow)\n"
    "    col.rgb *= brighten;\n"
    "    col.rgb = clamp(col.rgb, 0.0, 1.0);\n"
    "    // image darkness (inverse glow)\n"
    "    col.r = 1.0 - clamp((1.0 - col.r) * darken, 0.0, 1.0);\n"
    "    col.g = 1.0 - clamp((1.0 - col.g) * darken, 0.0, 1.0);\n"
    "    col.b = 1.0 - clamp((1.0 - col.b) * darken, 0.0, 1.0);\n"
    "    // color inversion\n"
    "    col.rgb = col.rgb * (vec3(1.0) - invert) + (vec3(1.0) - col.rgb) * invert;\n"
    "    // saturation\n"
    "    vec3 i_col = vec3(dot(col, luminance)); // calc intensity\n"
    "    col = mix(i_col,col, saturation); // calc saturation\n"
    "    col = mix(avg_luminance, col, contrast); // calc contrast\n"
    "    // color correction\n"
    "    col.r *= color_r;\n"
    "    col.g *= color_g;\n"
    "    col.b *= color_b;\n"
    "    gl_FragColor.rgb = col.rgb;\n"
    "}\n";

constexpr int blurSize = 512;
constexpr int lowPixelSize = 64;

// Blends the colour (v, v, v) over the whole target with the given factors, untextured or
// through the texture the caller has bound to unit 0.
void drawBlendedQuad(GLenum source, GLenum destination, float v)
{
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
    glColor3f(v, v, v);
    drawScreenQuad(false);
    glDisable(GL_BLEND);
}

// An untextured fade quad: multiplying by 1 or adding 0 (the colour clamped to 0..1, as GL
// clamps it) changes no pixel, and is left out with the render savings on.
void drawFade(GLenum source, GLenum destination, float v)
{
    const bool changesNothing = source == GL_ONE ? v <= 0.0f : v >= 1.0f;
    if (changesNothing && renderSavings())
        return;
    drawBlendedQuad(source, destination, v);
}

}  // namespace

// The grading uniforms, which both post programs have, in the order they are looked up.
Layer_PP::Uniforms Layer_PP::findGradingUniforms(GL_Shader& shader)
{
    Layer_PP::Uniforms uniforms;
    uniforms.colorR = shader.uniformLocation("color_r");
    uniforms.colorG = shader.uniformLocation("color_g");
    uniforms.colorB = shader.uniformLocation("color_b");
    uniforms.brighten = shader.uniformLocation("brighten");
    uniforms.darken = shader.uniformLocation("darken");
    uniforms.saturation = shader.uniformLocation("saturation");
    uniforms.contrast = shader.uniformLocation("contrast");
    uniforms.invert = shader.uniformLocation("invert");
    return uniforms;
}

Layer_PP::Layer_PP(int captureWidth, int captureHeight, int sampleCount)
    : captureWidth(captureWidth), captureHeight(captureHeight), sampleCount(sampleCount)
{
}

void Layer_PP::prefetch()
{
    prefetchImageFile(distortionFile);
}

bool Layer_PP::load(GL_TextureManager* textures, Sync_ControllerList* controllers)
{
    scene.create(captureWidth, captureHeight, sampleCount);
    // These three receive full-screen copies and filters only: no depth is read.
    blurSource.create(blurSize, blurSize, 1, GL_FBOTexture::WITHOUT_DEPTH);
    blurTarget.create(blurSize, blurSize, 1, GL_FBOTexture::WITHOUT_DEPTH);
    lowPixel.create(lowPixelSize, lowPixelSize, 1, GL_FBOTexture::WITHOUT_DEPTH);

    const std::string fragmentSource = std::string(fragmentDeclarations) + fragmentLookups + fragmentGrading;
    postShader.create("postprocessor", vertexSource, fragmentSource.c_str());

    distortion = textures->getRequiredTexture(distortionFile, GL_REPEAT, GL_REPEAT, module);

    phase = 0;

    // "base_tex" is never set and so reads unit 0.
    glUseProgram(postShader.program);
    glUniform1i(postShader.uniformLocation("distort_tex"), 1);
    glUseProgram(0);

    postUniforms = findGradingUniforms(postShader);
    postUniforms.distort = postShader.uniformLocation("distort");
    postUniforms.distortPixel = postShader.uniformLocation("distort_pixel");
    postUniforms.distortPixelAnim = postShader.uniformLocation("distort_pixel_anim");

    if (renderSavings()) {
        const std::string restSource = std::string(fragmentDeclarations) + fragmentRestLookup + fragmentGrading;
        restShader.create("postprocessor at rest", vertexSource, restSource.c_str());
        restUniforms = findGradingUniforms(restShader);
    }

    blurFactor = controllers->findOrCreate("Postprocessor: blur factor");
    redModulation = controllers->findOrCreate("Postprocessor: red color modulation");
    greenModulation = controllers->findOrCreate("Postprocessor: green color modulation");
    blueModulation = controllers->findOrCreate("Postprocessor: blue color modulation");
    invertColors = controllers->findOrCreate("Postprocessor: invert colors");
    saturationBoost = controllers->findOrCreate("Postprocessor: saturation");
    desaturation = controllers->findOrCreate("Postprocessor: desaturation");
    contrastBoost = controllers->findOrCreate("Postprocessor: contrast");
    brightness = controllers->findOrCreate("Postprocessor: brightness");
    darkness = controllers->findOrCreate("Postprocessor: darkness");
    rgbDistortion = controllers->findOrCreate("Postprocessor: rgb distortion");
    pixelDistortion = controllers->findOrCreate("Postprocessor: pixel distortion");
    pixelDistortionAnim = controllers->findOrCreate("Postprocessor: pixel distortion anim");
    fadeToBlack = controllers->findOrCreate("Postprocessor: fade to black");
    fadeToWhite = controllers->findOrCreate("Postprocessor: fade to white");
    postFadeout = controllers->findOrCreate("Postprocessor: post fadeout");
    baseFadein = controllers->findOrCreate("Postprocessor: base fadein");
    lowpixelPost = controllers->findOrCreate("Postprocessor: lowpixel post");

    return scene.framebuffer != 0 && glIsFramebuffer(scene.framebuffer) == GL_TRUE;
}

void Layer_PP::update(const Demo_FrameTime& frameTime)
{
    (void)frameTime;
}

void Layer_PP::render()
{
    if (phase == 0)
        beginCapture();
    else
        finishCapture();
    phase = 1 - phase;
}

// The capture stays bound after this returns: the layers up to the second use draw into it.
void Layer_PP::beginCapture()
{
    beginFbo(&scene);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Layer_PP::finishCapture()
{
    const bool blur = blurFactor->value > 0;
    const bool lowPixelCopy = lowpixelPost->value > 0;

    endFbo(&scene);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);

    // The shaded capture goes to the previous target, or through the blur when it is on.
    if (blur) {
        beginFbo(&blurSource);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (distortion)
        distortion->bind(GL_TEXTURE1);
    scene.bind(GL_TEXTURE0);
    // At rest the distortion lookups all read where the plain lookup does.
    const bool distortionAtRest = rgbDistortion->value == 0 && pixelDistortion->value == 0;
    const bool rest = distortionAtRest && renderSavings() && restShader.program != 0;
    glUseProgram(rest ? restShader.program : postShader.program);
    setUniforms(rest ? restUniforms : postUniforms);
    drawScreenQuad(false);
    glUseProgram(0);
    if (distortion)
        distortion->unbind();
    scene.unbind();

    if (blur) {
        endFbo(&blurSource);
        applyBlur(&blurSource, blurFactor->value, &blurTarget);
        blurTarget.bind(GL_TEXTURE0);
        glColor3f(1, 1, 1);
        drawScreenQuad(false);
        blurTarget.unbind();
    }

    // The low-resolution copy takes the capture as it was before shading.
    if (lowPixelCopy)
        drawTextureToFbo(&lowPixel, &scene);

    // Darkens the shaded picture towards black, before the additive overlays.
    drawFade(GL_DST_COLOR, GL_ZERO, 1.0f - postFadeout->value);

    if (baseFadein->value > 0) {
        scene.bind(GL_TEXTURE0);
        drawBlendedQuad(GL_ONE, GL_ONE, baseFadein->value);
        scene.unbind();
    }
    if (lowPixelCopy) {
        lowPixel.bind(GL_TEXTURE0);
        drawBlendedQuad(GL_ONE, GL_ONE, lowpixelPost->value);
        lowPixel.unbind();
    }

    // The multiply comes first, so both fades at 1 give white.
    drawFade(GL_DST_COLOR, GL_ZERO, 1.0f - fadeToBlack->value);
    drawFade(GL_ONE, GL_ONE, fadeToWhite->value);
}

// Values computed in double precision, passed as single floats.
void Layer_PP::setUniforms(const Uniforms& u)
{
    const double saturationValue =
        (1.0 - desaturation->value) * (20.0 * static_cast<double>(saturationBoost->value) + 1.0);
    glUniform1f(u.colorR, static_cast<float>(1.0 - redModulation->value));
    glUniform1f(u.colorG, static_cast<float>(1.0 - greenModulation->value));
    glUniform1f(u.colorB, static_cast<float>(1.0 - blueModulation->value));
    glUniform1f(u.brighten, static_cast<float>(10.0 * brightness->value + 1.0));
    glUniform1f(u.darken, static_cast<float>(10.0 * darkness->value + 1.0));
    glUniform1f(u.saturation, static_cast<float>(saturationValue));
    glUniform1f(u.contrast, static_cast<float>(10.0 * contrastBoost->value + 1.0));
    glUniform1f(u.invert, invertColors->value);
    glUniform1f(u.distort, rgbDistortion->value);
    glUniform1f(u.distortPixel, pixelDistortion->value);
    glUniform1f(u.distortPixelAnim, pixelDistortionAnim->value);
}

}  // namespace tavoFramework
