// PNG writer for test fixtures: signature, IHDR, optional PLTE, one IDAT of stored deflate
// blocks (no compression), IEND.
#include "tests/gl/TestPng.h"

#include <algorithm>
#include <cstdio>

namespace tavoTest {

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320 and no lookup table. The register starts
// all ones and is inverted at the end. Each byte is XORed into the low bits, then shifted out one
// bit at a time. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied only in the first case, without a branch.
std::uint32_t pngCrc32(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

namespace {

// Most significant byte first, because PNG chunk lengths, IHDR dimensions, CRCs and the zlib
// Adler-32 are all big-endian.
void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Layout of a chunk: the length counts the data only, then the 4-byte type, the data, and the CRC.
// `typed` joins type and data so the CRC covers exactly those bytes. `type` must point at 4
// readable characters.
void putChunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data)
{
    putBigEndian32(file, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    file.insert(file.end(), typed.begin(), typed.end());
    putBigEndian32(file, pngCrc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks (at most 65535 bytes each) with its Adler-32 check.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw)
{
    // The header 0x78 0x01 declares deflate with a 32K window. As a big-endian number, 0x7801 =
    // 30721 = 31 × 991, which meets zlib's rule that the header is a multiple of 31.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t offset = 0;
    // A do-while, so empty input still gets one final stored block of length 0.
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        // BFINAL is set on the last block, and BTYPE 00 (stored) follows in the same byte. The
        // header is whole bytes, so the block starts byte-aligned as stored blocks need.
        out.push_back(last ? 1 : 0);
        // LEN is little-endian, followed by its ones' complement NLEN. For example, length 9 gives
        // 09 00 F6 FF.
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    // Adler-32 over the uncompressed bytes, not the blocks. a starts at 1 and b at 0, both taken
    // modulo 65521, and the result is b in the high half and a in the low half.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian32(out, (b << 16) | a);
    return out;
}

// Samples per pixel. PNG_GREY and PNG_PALETTE fall to the default of 1.
int channelsOf(PngColourType colourType)
{
    switch (colourType) {
    case PNG_RGB: return 3;
    case PNG_GREY_ALPHA: return 2;
    case PNG_RGBA: return 4;
    default: return 1;
    }
}

}  // namespace

bool writePng(const std::string& path, int width, int height, PngColourType colourType, int bitDepth,
              const std::vector<std::uint8_t>& samples, const std::vector<std::uint8_t>& palette)
{
    // Bytes per row without the filter byte, rounded down by integer division. For example, width
    // 3 RGB at depth 8 gives 9, and width 2 RGB at depth 16 gives 12.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channelsOf(colourType) * bitDepth / 8;
    // A size mismatch returns false before any file is opened.
    if (samples.size() != rowBytes * height)
        return false;

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // Bit depth, colour type, then compression, filter and interlace methods, all 0.
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), colourType, 0, 0, 0});
    putChunk(file, "IHDR", header);
    // The palette is written as given; its length is not checked.
    if (colourType == PNG_PALETTE)
        putChunk(file, "PLTE", palette);

    std::vector<std::uint8_t> raw;  // each row behind filter type 0 (none)
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);
        raw.insert(raw.end(), samples.begin() + row * rowBytes, samples.begin() + (row + 1) * rowBytes);
    }
    putChunk(file, "IDAT", storedZlib(raw));
    putChunk(file, "IEND", {});

    // The whole file is built in memory first. fclose's result counts too, since buffered bytes
    // are flushed there.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace tavoTest
