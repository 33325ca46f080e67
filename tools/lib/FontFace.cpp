// FreeType glyph loading with its default hinting; pen positions are kept in 26.6 fixed point and
// rounded per glyph, with the face's kerning where it has one.
#include "tools/lib/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

namespace tavoFramework {

namespace {

FT_Face asFace(void* face)
{
    return static_cast<FT_Face>(face);
}

}  // namespace

FontFace::FontFace() = default;

// The face is released before the library it was created from.
FontFace::~FontFace()
{
    if (face)
        FT_Done_Face(asFace(face));
    if (library)
        FT_Done_FreeType(static_cast<FT_Library>(library));
}

// The library is started on the first open and reused. The new face is fully loaded and sized
// before the old one is released, so a failed open keeps the previous face. A width of 0 tells
// FreeType to use the height for the width too.
bool FontFace::open(const std::string& path, int pixelSize, std::string& error)
{
    FT_Library ft = nullptr;
    if (!library) {
        if (FT_Init_FreeType(&ft) != 0) {
            error = "FreeType could not start";
            return false;
        }
        library = ft;
    }
    FT_Face loaded = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library), path.c_str(), 0, &loaded) != 0) {
        error = "cannot read the font " + path;
        return false;
    }
    if (FT_Set_Pixel_Sizes(loaded, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(loaded);
        error = "the font " + path + " has no size " + std::to_string(pixelSize);
        return false;
    }
    if (face)
        FT_Done_Face(asFace(face));
    face = loaded;
    return true;
}

namespace {

// The character a byte of UTF-8 text starts, or 0 for a continuation byte (drawn as nothing: its
// character belongs to the byte before). A byte that starts no valid sequence stands for itself.
FT_ULong characterAt(const std::string& text, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if ((lead & 0xC0) == 0x80)
        return 0;
    // Example: "é" is 0xC3 0xA9. The length is 2, and the mask 0xFF >> 3 leaves 0x03; shifting
    // left by 6 and adding 0x29 gives 0xE9. A sequence cut off by the end of the text, or with a
    // bad follow-on byte, yields the lead byte itself.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text.size())
        return lead;
    FT_ULong character = lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return lead;
        character = character << 6 | (next & 0x3Fu);
    }
    return character;
}

}  // namespace

FontFace::Layout FontFace::layout(const std::string& text) const
{
    Layout result;
    // The extremes make the first inked glyph set each bound. If no glyph has ink they stay put
    // and are reset to 0 below.
    result.inkLeft = result.inkTop = INT_MAX;
    result.inkRight = result.inkBottom = INT_MIN;
    FT_Face f = asFace(face);
    // Adding 32 before shifting right by 6 rounds 26.6 values to the nearest pixel; a pen at 100
    // (1.5625 px) gives 132 >> 6 = 2.
    FT_Pos pen = 0;  // 26.6
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const FT_ULong character = characterAt(text, i);
        if (character == 0) {
            Glyph continuation;
            // A continuation byte still gets an entry, so glyphs keeps one entry per byte and draw
            // can index it by byte.
            continuation.penX = continuation.inkLeft = continuation.inkRight = static_cast<int>((pen + 32) >> 6);
            result.glyphs.push_back(continuation);
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(f, character);
        // Kerning needs a previous glyph and a current glyph that both exist in the face; index 0
        // is a missing glyph and gets none.
        if (previous && index && FT_HAS_KERNING(f)) {
            FT_Vector kerning;
            FT_Get_Kerning(f, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        Glyph glyph;
        glyph.penX = static_cast<int>((pen + 32) >> 6);
        glyph.inkLeft = glyph.inkRight = glyph.penX;
        // If loading fails, the glyph keeps an empty box and the pen does not advance.
        if (FT_Load_Glyph(f, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = f->glyph;
            if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
                glyph.inkLeft = glyph.penX + slot->bitmap_left;
                glyph.inkRight = glyph.inkLeft + static_cast<int>(slot->bitmap.width);
                // bitmap_top counts upwards from the baseline, so it is negated to fit the
                // y-downwards boxes.
                glyph.inkTop = -slot->bitmap_top;
                glyph.inkBottom = glyph.inkTop + static_cast<int>(slot->bitmap.rows);
                result.inkLeft = std::min(result.inkLeft, glyph.inkLeft);
                result.inkRight = std::max(result.inkRight, glyph.inkRight);
                result.inkTop = std::min(result.inkTop, glyph.inkTop);
                result.inkBottom = std::max(result.inkBottom, glyph.inkBottom);
            }
            pen += slot->advance.x;
        }
        result.glyphs.push_back(glyph);
        previous = index;
    }
    result.advance = static_cast<int>((pen + 32) >> 6);
    if (result.inkLeft == INT_MAX)
        result.inkLeft = result.inkRight = result.inkTop = result.inkBottom = 0;
    return result;
}

void FontFace::draw(Canvas& canvas, const std::string& text, int x, int baseline, const Colour& colour) const
{
    // The layout gives each byte's pen position. Each glyph is then loaded and rendered again for
    // its bitmap, with index i matching the layout's one entry per byte.
    const Layout placed = layout(text);
    FT_Face f = asFace(face);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const FT_ULong character = characterAt(text, i);
        const FT_UInt index = FT_Get_Char_Index(f, character);
        if (character == 0 || FT_Load_Glyph(f, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = f->glyph->bitmap;
        const int left = x + placed.glyphs[i].penX + f->glyph->bitmap_left;
        const int top = baseline - f->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // pitch is the byte length of a bitmap row and may be larger than the width; each
                // coverage byte from 0 to 255 becomes an alpha from 0 to 1.
                const unsigned char value = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)];
                canvas.blend(left + static_cast<int>(column), top + static_cast<int>(row), colour, value / 255.0f);
            }
    }
}

}  // namespace tavoFramework
