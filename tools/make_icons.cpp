// Makes the icons of the desktop entries: for the show and for the editor, one SVG and PNG
// pictures of the sizes desktops look for, drawn from the same shapes (seven stage-light beams
// fanning up from the stage, the prompter's point above them; the editor's adds a keyed curve),
// into the hicolor theme's folders under the given folder:
//   make_icons dist/icons
// The PNG pictures are sampled 4 x 4 times per pixel, so the same shapes always give the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/PngImage.h"

using namespace tavoFramework;

namespace {

// Straight, not premultiplied, components; `a` is the weight each shape is laid over what lies
// below it in the PNG pictures, and the fill-opacity in the SVG.
struct Colour {
    double r, g, b, a;  // 0 to 1
};

// One shape of an icon in the unit square (y down): a rounded square, a triangle, a disc or a
// thick line between two points.
struct Shape {
    enum Kind { RoundedSquare, Triangle, Disc, Line } kind;
    std::vector<double> points;  // RoundedSquare: x0 y0 x1 y1 radius; Triangle: 3 points; Disc: x y r; Line: x0 y0 x1 y1 width
    Colour colour;
};

// Points on a shape's edge count as inside; x and y are in the unit square, y down.
bool inside(const Shape& shape, double x, double y)
{
    const std::vector<double>& p = shape.points;
    switch (shape.kind) {
    case Shape::RoundedSquare: {
        const double r = p[4];
        // The point is pulled to the nearest point of the square shrunk by r on each side, and it
        // is inside when within r of that point, which rounds only the corners: with the
        // background square (0.03 to 0.97, r 0.18), (0.04, 0.04) pulls to (0.21, 0.21), about 0.24
        // away, so it is outside. r must be at most half of each side, since std::clamp needs its
        // low bound not above its high one.
        const double cx = std::clamp(x, p[0] + r, p[2] - r), cy = std::clamp(y, p[1] + r, p[3] - r);
        return x >= p[0] && x <= p[2] && y >= p[1] && y <= p[3] && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
    case Shape::Triangle: {
        // Cross product of edge a to b with the point: its sign says which side of that edge the
        // point lies on.
        const auto side = [&](int a, int b) {
            return (p[2 * b] - p[2 * a]) * (y - p[2 * a + 1]) - (p[2 * b + 1] - p[2 * a + 1]) * (x - p[2 * a]);
        };
        const double d0 = side(0, 1), d1 = side(1, 2), d2 = side(2, 0);
        // Both sign cases are accepted, so the triangle's points may run either way round.
        return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
    }
    case Shape::Disc:
        return (x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]) <= p[2] * p[2];
    case Shape::Line: {
        const double dx = p[2] - p[0], dy = p[3] - p[1];
        // t is the point's projection onto the segment, clamped to its ends, so the line gets
        // round caps as the SVG's round linecap draws it; the two end points must differ, or this
        // divides by zero.
        const double t = std::clamp(((x - p[0]) * dx + (y - p[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = p[0] + t * dx - x, ey = p[1] + t * dy - y;
        // p[4] is the full width, so the distance is compared with half of it, squared.
        return ex * ex + ey * ey <= p[4] * p[4] / 4;
    }
    }
    return false;
}

// Shapes are drawn in this order, each over the ones before it, in both the PNG and the SVG.
std::vector<Shape> iconShapes(bool editor)
{
    std::vector<Shape> shapes;
    shapes.push_back({Shape::RoundedSquare, {0.03, 0.03, 0.97, 0.97, 0.18}, {0.09, 0.05, 0.17, 1}});
    // The stage lights' colours, as the show cycles them.
    const Colour beams[] = {{1.00, 0.25, 0.35, 0.70}, {1.00, 0.60, 0.15, 0.70}, {0.95, 0.90, 0.25, 0.70},
                            {0.30, 0.90, 0.45, 0.70}, {0.20, 0.75, 1.00, 0.70}, {0.45, 0.40, 1.00, 0.70},
                            {0.90, 0.35, 0.95, 0.70}};
    for (int i = 0; i < 7; ++i) {
        // i from 0 to 6 gives -0.66 to 0.66 radians; i = 3 points straight up.
        const double angle = (i - 3) * 0.22;  // radians from straight up
        const double baseX = 0.5, baseY = 0.88, length = 0.58, half = 0.065;
        // For i = 3 the tip is at (0.5, 0.30); the side offsets run across the beam, so the far
        // edge is 0.13 wide while all beams meet in a point at the base.
        const double tipX = baseX + length * std::sin(angle), tipY = baseY - length * std::cos(angle);
        const double sideX = half * std::cos(angle), sideY = half * std::sin(angle);
        shapes.push_back({Shape::Triangle, {baseX, baseY, tipX - sideX, tipY - sideY, tipX + sideX, tipY + sideY}, beams[i]});
    }
    // Covers the point where the beams meet.
    shapes.push_back({Shape::Disc, {0.5, 0.88, 0.07}, {1, 1, 1, 0.9}});
    shapes.push_back({Shape::Disc, {0.5, 0.17, 0.07}, {1, 0.95, 0.6, 1}});  // the prompter's point
    if (editor) {
        // A keyed curve over the lower half, its keys as white squares.
        const double keys[][2] = {{0.14, 0.80}, {0.38, 0.58}, {0.62, 0.70}, {0.86, 0.44}};
        // Three lines join the four keys; the key squares follow so they sit over the lines' ends.
        for (int i = 0; i < 3; ++i)
            shapes.push_back({Shape::Line, {keys[i][0], keys[i][1], keys[i + 1][0], keys[i + 1][1], 0.045}, {1, 1, 1, 1}});
        for (const auto& key : keys)
            shapes.push_back({Shape::RoundedSquare, {key[0] - 0.05, key[1] - 0.05, key[0] + 0.05, key[1] + 0.05, 0.01},
                              {0.25, 0.55, 1.0, 1}});
    }
    return shapes;
}

PngImage drawPng(const std::vector<Shape>& shapes, int size)
{
    PngImage image(size, size, 4);
    constexpr int samples = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums over the samples
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Each sample lies at the centre of one cell of a 4 x 4 grid inside the pixel:
                    // at size 16, pixel 0 and sample 0 give u = 0.125 / 16.
                    const double u = (x + (sx + 0.5) / samples) / size, v = (y + (sy + 0.5) / samples) / size;
                    double pr = 0, pg = 0, pb = 0, pa = 0;
                    for (const Shape& shape : shapes)
                        if (inside(shape, u, v)) {
                            // Laying the shape's colour over the sample's so far keeps pr, pg and
                            // pb premultiplied by pa.
                            const double k = shape.colour.a;
                            pr = shape.colour.r * k + pr * (1 - k);
                            pg = shape.colour.g * k + pg * (1 - k);
                            pb = shape.colour.b * k + pb * (1 - k);
                            pa = k + pa * (1 - k);
                        }
                    // Sums over the 16 samples; each is at most 1, so a is at most 16.
                    r += pr, g += pg, b += pb, a += pa;
                }
            std::uint8_t* pixel = image.pixel(x, y);
            const auto byte = [](double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
            // Alpha is the mean coverage, and the colour divides by the summed alpha, so the
            // sample count cancels. Eight samples of opaque white out of 16 give alpha lround(0.5
            // * 255) = 128 and red 255; a pixel with no coverage is written as 0 0 0 0.
            pixel[3] = byte(a / (samples * samples));
            pixel[0] = a > 0 ? byte(r / a) : 0;
            pixel[1] = a > 0 ? byte(g / a) : 0;
            pixel[2] = a > 0 ? byte(b / a) : 0;
        }
    return image;
}

std::string svgColour(const Colour& colour)
{
    char text[96];
    // Colours are rounded to 0 to 255 for the hex; opacity keeps two decimals.
    std::snprintf(text, sizeof text, "fill=\"#%02x%02x%02x\" fill-opacity=\"%.2f\"", static_cast<int>(std::lround(colour.r * 255)),
                  static_cast<int>(std::lround(colour.g * 255)), static_cast<int>(std::lround(colour.b * 255)), colour.a);
    return text;
}

std::string drawSvg(const std::vector<Shape>& shapes)
{
    // The unit square maps onto the 256 by 256 view box.
    constexpr double scale = 256;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    char text[320];
    for (const Shape& shape : shapes) {
        const std::vector<double>& p = shape.points;
        switch (shape.kind) {
        case Shape::RoundedSquare:
            std::snprintf(text, sizeof text, "  <rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" %s/>\n",
                          p[0] * scale, p[1] * scale, (p[2] - p[0]) * scale, (p[3] - p[1]) * scale, p[4] * scale,
                          svgColour(shape.colour).c_str());
            break;
        case Shape::Triangle:
            std::snprintf(text, sizeof text, "  <polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f\" %s/>\n", p[0] * scale,
                          p[1] * scale, p[2] * scale, p[3] * scale, p[4] * scale, p[5] * scale, svgColour(shape.colour).c_str());
            break;
        case Shape::Disc:
            std::snprintf(text, sizeof text, "  <circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" %s/>\n", p[0] * scale, p[1] * scale,
                          p[2] * scale, svgColour(shape.colour).c_str());
            break;
        // Lines are always stroked white here, whatever the shape's colour; the round caps match
        // the clamped ends of the PNG's test.
        case Shape::Line:
            std::snprintf(text, sizeof text,
                          "  <line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#ffffff\" stroke-width=\"%.2f\" "
                          "stroke-linecap=\"round\"/>\n",
                          p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale, p[4] * scale);
            break;
        }
        svg += text;
    }
    return svg + "</svg>\n";
}

bool writeFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    // std::filesystem::create_directories throws on failure, which ends the program instead of
    // giving false.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Catches a file that could not be opened as well as a failed write.
    if (!out) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons FOLDER   (the icons go to FOLDER/hicolor/...)\n");
        return 2;
    }
    // The pictures follow the hicolor theme's layout: scalable/apps for the SVG and NxN/apps for
    // each PNG size.
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor";
    const struct {
        const char* id;
        bool editor;
    } icons[] = {{"org.tavoframework.Show", false}, {"org.tavoframework.Editor", true}};
    // The first file that cannot be written ends the program with 1, leaving the files written
    // before it in place.
    for (const auto& icon : icons) {
        const std::vector<Shape> shapes = iconShapes(icon.editor);
        const std::string svg = drawSvg(shapes);
        if (!writeFile(folder / "scalable/apps" / (std::string(icon.id) + ".svg"), svg.data(), svg.size()))
            return 1;
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const std::vector<std::uint8_t> png = drawPng(shapes, size).encode();
            const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
            if (!writeFile(folder / sizeFolder / "apps" / (std::string(icon.id) + ".png"), png.data(), png.size()))
                return 1;
        }
    }
    return 0;
}
