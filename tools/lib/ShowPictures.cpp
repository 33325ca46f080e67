// Each picture is a function of pixel position, or shapes on a canvas; nothing random is left
// unseeded, so every run draws the same bytes.
#include "tools/lib/ShowPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "tools/lib/Canvas.h"
#include "tools/lib/FontFace.h"

namespace tavoFramework {
namespace pictures {

namespace {

const double pi = 3.14159265358979323846;

double smooth(double edge0, double edge1, double x)
{
    // This is the Hermite smoothstep: 0 at or below edge0, 1 at or above edge1, and 0.5 halfway
    // between them (t = 0.5 gives 0.25 × 2).
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// 1 inside, falling to 0 over the outer `margin` (0..0.5) of [0, 1]: keeps borders black.
double borderFade(double u, double margin)
{
    // With a margin of 0.08, u = 0.04 gives 0.5 and u = 0.5 gives 1. Both ends fade, so the value
    // is 0 at u = 0 and at u = 1.
    return smooth(0.0, margin, u) * smooth(0.0, margin, 1.0 - u);
}

// Mixes two lattice coordinates and a seed into 32 bits. The same inputs always give the same
// output, which keeps the noise pictures reproducible.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Gradient noise on a lattice that repeats every `period` cells; (u, v) in cells.
double periodicNoise(double u, double v, int period, std::uint32_t seed)
{
    const int i0 = static_cast<int>(std::floor(u)), j0 = static_cast<int>(std::floor(v));
    const double fu = u - i0, fv = v - j0;
    auto gradient = [&](int i, int j, double du, double dv) {
        // Wrapping the indices into [0, period) also works for negative cells: i = -1 with period
        // 4 gives (-1 + 4) % 4 = 3. Cell `period` therefore has the same gradient as cell 0, so
        // the noise repeats.
        const std::uint32_t h = hash(static_cast<std::uint32_t>((i % period + period) % period),
                                     static_cast<std::uint32_t>((j % period + period) % period), seed);
        // The low 16 bits of the hash choose the gradient's direction, an angle in [0, 2π).
        const double angle = (h & 0xFFFFu) / 65536.0 * 2.0 * pi;
        return std::cos(angle) * du + std::sin(angle) * dv;
    };
    // Quintic fade, 6t⁵ − 15t⁴ + 10t³. Its slope is zero at 0 and at 1, so neighbouring cells join
    // without creases; fade(0.5) is 0.5.
    auto fade = [](double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); };
    const double a = gradient(i0, j0, fu, fv), b = gradient(i0 + 1, j0, fu - 1, fv);
    const double c = gradient(i0, j0 + 1, fu, fv - 1), d = gradient(i0 + 1, j0 + 1, fu - 1, fv - 1);
    const double x = fade(fu), y = fade(fv);
    // Bilinear blend of the four corner dot products; the value is 0 exactly on each lattice
    // point.
    return (a + (b - a) * x) + ((c + (d - c) * x) - (a + (b - a) * x)) * y;
}

// Three octaves of periodic noise over the unit square, tiling at its edges.
double tilingNoise(double u, double v, std::uint32_t seed)
{
    double sum = 0, amplitude = 1, total = 0;
    // The periods are 4, 8 and 16 cells, with amplitudes 1, 0.5 and 0.25. Each period is a whole
    // number of cells across the unit square, so u = 0 and u = 1 give the same value. Adding the
    // octave to the seed gives each octave its own gradients.
    for (int octave = 0, period = 4; octave < 3; ++octave, period *= 2, amplitude *= 0.5) {
        sum += amplitude * periodicNoise(u * period, v * period, period, seed + static_cast<std::uint32_t>(octave));
        total += amplitude;
    }
    // Divided by 1.75, the total of the amplitudes, to keep the sum in the range of a single
    // octave.
    return sum / total;
}

std::uint8_t byte(double value)
{
    // The value is clamped, then rounded: 0.5 gives 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// A grey picture of `size` x `size` from a brightness function of (u, v) in [0, 1], v downwards.
PngImage greyPicture(int size, const std::function<double(double, double)>& brightness)
{
    PngImage image(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampled at pixel centres: for size 256, x = 0 gives u = 0.5 / 256.
            const double value = brightness((x + 0.5) / size, (y + 0.5) / size);
            std::uint8_t* pixel = image.pixel(x, y);
            pixel[0] = pixel[1] = pixel[2] = byte(value);
        }
    return image;
}

// ---- editor buttons -------------------------------------------------------------------------

const int buttonSize = 64;
// The plot area in pixels of the 64-pixel button; y grows downwards, so plotBottom is the value-0
// rail.
const double plotLeft = 13, plotRight = 51, plotTop = 14, plotBottom = 50;
const Colour curveColour{0.35f, 0.85f, 1.0f, 1.0f};
const Colour valueColour{1.0f, 0.7f, 0.2f, 1.0f};
const Colour fixedColour{0.95f, 0.95f, 0.95f, 1.0f};
const Colour railColour{0.5f, 0.5f, 0.55f, 0.8f};

void buttonFrame(Canvas& canvas)
{
    canvas.paint(shape::box(2, 2, 62, 62, 9), Colour{0.07f, 0.07f, 0.09f, 0.92f});
    const Canvas::Distance outer = shape::box(2, 2, 62, 62, 9);
    // |d + 1| − 1 is negative only where the box's distance lies between −2 and 0, a band two
    // units wide just inside its edge.
    canvas.paint([&](double x, double y) { return std::fabs(outer(x, y) + 1.0) - 1.0; },
                 Colour{0.55f, 0.55f, 0.62f, 1.0f});
}

// The curve shape of an interval from 0 to 1, plotted bottom-left to top-right.
void plotCurve(Canvas& canvas, const std::function<double(double)>& shapeOf)
{
    canvas.paint(shape::segment(plotLeft, plotBottom, plotRight, plotBottom, 1.5), railColour);
    canvas.paint(shape::segment(plotLeft, plotTop, plotLeft, plotBottom, 1.5), railColour);
    // The curve is drawn as 32 straight segments 4 units thick; at that width the joins do not
    // show.
    const int steps = 32;
    for (int i = 0; i < steps; ++i) {
        const double t0 = static_cast<double>(i) / steps, t1 = static_cast<double>(i + 1) / steps;
        // Heights are flipped: a shape value of 0 lands on plotBottom and 1 on plotTop.
        canvas.paint(shape::segment(plotLeft + (plotRight - plotLeft) * t0, plotBottom - (plotBottom - plotTop) * shapeOf(t0),
                                    plotLeft + (plotRight - plotLeft) * t1, plotBottom - (plotBottom - plotTop) * shapeOf(t1),
                                    4.0),
                     curveColour);
    }
}

// An interval from a start to an end point. Each end is "val" (the key's own value: a hollow
// amber ring at mid height), "zero" (a solid dot on the bottom rail) or "one" (on the top rail).
void plotEnds(Canvas& canvas, const std::string& from, const std::string& to)
{
    auto height = [](const std::string& end, double valueHeight) {
        return end == "zero" ? 0.0 : end == "one" ? 1.0 : valueHeight;
    };
    // A "val" end gets a height that makes the line slope visibly: val→val runs from 0.55 to 0.75,
    // val→one from 0.3 to 1, one→val from 1 to 0.3, and zero→val from 0 to 0.55.
    const double y0 = plotBottom - (plotBottom - plotTop) * height(from, to == "one" ? 0.3 : 0.55);
    const double y1 = plotBottom - (plotBottom - plotTop) * height(to, from == "one" ? 0.3 : from == "val" ? 0.75 : 0.55);
    // Dashed rails: a dash 3 units long every 6 units along both rails, the last one cut at
    // plotRight.
    for (double rail : {plotTop, plotBottom})
        for (double x = plotLeft; x < plotRight; x += 6)
            canvas.paint(shape::segment(x, rail, std::min(x + 3, plotRight), rail, 1.5), railColour);
    canvas.paint(shape::segment(plotLeft, y0, plotRight, y1, 3.5), valueColour);
    for (const auto& [end, x, y] : {std::make_tuple(from, plotLeft, y0), std::make_tuple(to, plotRight, y1)}) {
        if (end == "val") {
            // A dark disc is painted first so the amber line does not show through the ring, which
            // leaves the ring hollow.
            canvas.paint(shape::circle(x, y, 6), Colour{0.07f, 0.07f, 0.09f, 1.0f});
            canvas.paint(shape::ring(x, y, 5, 3), valueColour);
        } else {
            canvas.paint(shape::circle(x, y, 5.5), fixedColour);
        }
    }
}

}  // namespace

PngImage loadingCard(const std::string& artist, const std::string& title)
{
    const int width = 1024, height = 576;
    Canvas card(width, height);
    // Night-blue ground with five coloured beams falling from above and a haze on the floor.
    struct Beam {
        double x, angle, spread;
        Colour colour;
    };
    const Beam beams[] = {{150, 0.35, 0.09, {0.9f, 0.2f, 0.8f, 1}}, {340, 0.12, 0.07, {0.2f, 0.6f, 1.0f, 1}},
                          {512, 0.0, 0.1, {1.0f, 0.75f, 0.35f, 1}},  {684, -0.12, 0.07, {0.2f, 0.6f, 1.0f, 1}},
                          {874, -0.35, 0.09, {0.9f, 0.2f, 0.8f, 1}}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = static_cast<double>(y) / height;
            double r = 0.02 + 0.05 * v, g = 0.015 + 0.02 * v, b = 0.05 + 0.07 * v;
            for (const Beam& beam : beams) {
                // Every beam's source is 40 pixels above the card's top edge. atan2(dx, dy) is the
                // pixel's angle from straight down, shifted by the beam's tilt.
                const double dx = x - beam.x, dy = y + 40.0;
                const double off = std::atan2(dx, dy) + beam.angle;
                // Gaussian in that angle, with width `spread`, fading with depth. For the middle
                // beam at (512, 0): off = 0, so light = exp(−40/700) × 0.45 ≈ 0.425.
                const double light = std::exp(-off * off / (beam.spread * beam.spread)) * std::exp(-dy / 700.0) * 0.45;
                r += beam.colour.r * light;
                g += beam.colour.g * light;
                b += beam.colour.b * light;
            }
            // The haze starts at 70% of the height and reaches 0.12 at the bottom, tinted towards
            // violet by its channel weights.
            const double haze = smooth(0.7, 1.0, v) * 0.12;
            // A dither of under one step keeps the dark gradients from banding.
            const double dither = ((hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 7u) & 0xFFu) / 255.0 - 0.5) / 255.0;
            card.set(x, y, Colour{static_cast<float>(r + haze * 0.6 + dither), static_cast<float>(g + haze * 0.3 + dither),
                                  static_cast<float>(b + haze + dither), 1.0f});
        }

    FontFace nameFace, subtitle;
    std::string error;
    Canvas text(width, height);
    // If the font cannot be opened, the name is simply left out; the card is still made.
    if (nameFace.open(FontFace::sansBold, 150, error)) {
        const FontFace::Layout placed = nameFace.layout("oru");
        // The text is centred by its ink, not its advance: ink 600 wide with inkLeft 10 is drawn
        // at x = 202, so the ink spans 212 to 812.
        nameFace.draw(text, "oru", (width - (placed.inkRight - placed.inkLeft)) / 2 - placed.inkLeft, 300, Colour{1, 1, 1, 1});
    }
    // With both empty, the credits line is empty; with one empty, the other is used on its own.
    const std::string credits = artist.empty() ? title : title.empty() ? artist : artist + "  /  " + title;
    for (const auto& [line, baseline, alpha] :
         {std::make_tuple(credits, 372, 0.9f), std::make_tuple(std::string("loading"), 520, 0.55f)}) {
        // Long credits are set smaller until they fit the card with a margin.
        FontFace::Layout placed;
        bool opened = false;
        // The size goes from 30 down to 10 in steps of 2 and stops once the ink fits within 960
        // pixels. A line still too wide at size 10 is drawn at size 10. A font that cannot be
        // opened ends the loop and leaves the line undrawn.
        for (int size = 30; size >= 10 && !(opened && placed.inkRight - placed.inkLeft <= width - 64); size -= 2) {
            opened = subtitle.open(FontFace::sans, size, error);
            if (!opened)
                break;
            placed = subtitle.layout(line);
        }
        if (opened)
            subtitle.draw(text, line, (width - (placed.inkRight - placed.inkLeft)) / 2 - placed.inkLeft, baseline,
                          Colour{1, 1, 1, alpha});
    }
    // The text is drawn on a canvas of its own, so its halo can be composited beneath it: first
    // the halo, then the text.
    card.composite(text.halo(8, Colour{0.9f, 0.25f, 0.85f, 0.8f}));
    card.composite(text);
    return card.toPng(3);
}

PngImage distortionNoise()
{
    const int size = 256;
    PngImage image(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Using x / size, and not pixel centres, makes u = 1 fall exactly one pixel past the
            // last column, so the picture tiles without a seam.
            const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
            std::uint8_t* pixel = image.pixel(x, y);
            // Red and green carry two independent fields, centred on 128, from different seeds;
            // blue stays 0. Noise beyond ±0.556 clips to 0 or 255.
            pixel[0] = byte(0.5 + 0.9 * tilingNoise(u, v, 11u));
            pixel[1] = byte(0.5 + 0.9 * tilingNoise(u, v, 29u));
            pixel[2] = 0;
        }
    return image;
}

PngImage beam()
{
    return greyPicture(256, [](double u, double v) {
        // The cone widens downwards, from a half-width of 0.02 at the top to 0.15 at the bottom.
        const double halfWidth = 0.02 + 0.13 * v;
        const double across = (u - 0.5) / halfWidth;
        // On the axis at v = 0 the cone is 1 × 1 × 1 = 1; at v = 1 it falls to 0.
        const double cone = std::exp(-2.0 * across * across) * std::pow(1.0 - v, 1.5) * (0.35 + 0.65 * std::exp(-3.0 * v));
        // A small bright spot at (0.5, 0.05) marks where the beam starts.
        const double source = std::exp(-(((u - 0.5) / 0.03) * ((u - 0.5) / 0.03) + ((v - 0.05) / 0.04) * ((v - 0.05) / 0.04)));
        // Black at all four edges: the layer repeats the picture, so a lit edge row would bleed
        // onto the opposite end of each quad as a thin seam.
        return 0.85 * (cone + 0.5 * source) * borderFade(u, 0.08) * smooth(0.004, 0.045, v) * smooth(0.0, 0.03, 1.0 - v);
    });
}

PngImage glow()
{
    return greyPicture(256, [](double u, double v) {
        const double dx = u - 0.5, dy = v - 0.1;
        const double distanceSquared = dx * dx + dy * dy;
        // Two Gaussians centred at (0.5, 0.1): a tight core with σ 0.035 and a wide glow with σ
        // 0.12.
        const double inner = std::exp(-distanceSquared / (2 * 0.035 * 0.035));
        const double outer = std::exp(-distanceSquared / (2 * 0.12 * 0.12));
        return (0.5 * inner + 0.12 * outer) * borderFade(u, 0.2) * borderFade(v, 0.12);
    });
}

PngImage ball()
{
    const int size = 64;
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the centre, scaled so that it is 1 at the middle of each edge.
            const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            // The core is fully opaque out to r = 0.25 and gone by r = 0.42.
            const double core = 1.0 - smooth(0.25, 0.42, r);
            const double halo = std::exp(-r * r / 0.22) * (1.0 - smooth(0.75, 1.0, r));
            const double alpha = std::clamp(core + 0.8 * halo, 0.0, 1.0);
            // Beyond the core, warm is 1, so the colour there is (1, 0.8, 0.35).
            const double warm = 1.0 - core;  // white core, golden rim
            canvas.set(x, y, Colour{1.0f, static_cast<float>(1.0 - 0.2 * warm), static_cast<float>(1.0 - 0.65 * warm),
                                    static_cast<float>(alpha)});
        }
    return canvas.toPng(4);
}

const std::vector<std::string>& editorButtonNames()
{
    // Built once on first use. The order of the names is the order in which all() adds the
    // buttons.
    static const std::vector<std::string> names = {
        "linear",       "smoothstep",  "exponential",  "minexponential", "man-valval", "man-valzero", "man-valone",
        "man-zeroval", "man-oneval", "man-oneone", "man-zerozero", "play",           "pause",      "record"};
    return names;
}

PngImage editorButton(const std::string& name)
{
    Canvas canvas(buttonSize, buttonSize);
    buttonFrame(canvas);
    auto step = [](double u) { return u * u * (3.0 - 2.0 * u); };
    if (name == "linear")
        plotCurve(canvas, [](double t) { return t; });
    else if (name == "smoothstep")
        plotCurve(canvas, step);
    else if (name == "exponential")
        plotCurve(canvas, [&](double t) { return step(t * t); });
    else if (name == "minexponential")
        plotCurve(canvas, [&](double t) { return step(1.0 - (1.0 - t) * (1.0 - t)); });
    else if (name.rfind("man-", 0) == 0 && name.size() > 4) {
        const std::string ends = name.substr(4);
        // A name that matches no branch gets the frame alone.
        for (const std::string first : {"val", "zero", "one"})
            if (ends.rfind(first, 0) == 0)
                plotEnds(canvas, first, ends.substr(first.size()));
    } else if (name == "play") {
        canvas.paint(shape::triangle(22, 16, 22, 48, 48, 32), Colour{0.35f, 0.9f, 0.45f, 1});
    } else if (name == "pause") {
        canvas.paint(shape::box(20, 17, 28, 47, 2), fixedColour);
        canvas.paint(shape::box(36, 17, 44, 47, 2), fixedColour);
    } else if (name == "record") {
        canvas.paint(shape::circle(32, 32, 14), Colour{0.95f, 0.18f, 0.18f, 1});
        // A small pale highlight up and to the left of the centre of the red dot.
        canvas.paint(shape::circle(27, 27, 4), Colour{1, 0.6f, 0.6f, 0.5f});
    }
    return canvas.toPng(4);
}

std::vector<ShowPicture> all(const std::string& artist, const std::string& title)
{
    // The paths are relative to the resources folder that is being made.
    std::vector<ShowPicture> result = {{"data/textures/loading.png", loadingCard(artist, title)},
                                       {"data/textures/distortion.png", distortionNoise()},
                                       {"flare1.png", beam()},
                                       {"flare2.png", glow()},
                                       {"karaoke/derspringendepunkt.png", ball()}};
    // One button per name, for example "editor/button-play.png".
    for (const std::string& name : editorButtonNames())
        result.push_back({"editor/button-" + name + ".png", editorButton(name)});
    return result;
}

}  // namespace pictures
}  // namespace tavoFramework
