// Walks a PNG file's chunks in memory and checks that they fit the file.
#include "gl/PngStructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tavoFramework {

namespace {

const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk is its length (4 bytes), type (4), data (length) and CRC (4).
constexpr std::size_t chunkFrame = 12;
constexpr std::uint32_t maxChunkLength = 0x7FFFFFFFu;  // the largest length a PNG chunk may give

// Deflate turns one input byte into at most 1032 output bytes: image data that would need more
// cannot be in the file.
constexpr unsigned long long maxDeflateRatio = 1032;

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

// CRC-32 as PNG defines it (ISO 3309), over the chunk's type and data.
std::uint32_t chunkCrc(const unsigned char* bytes, std::size_t count)
{
    static std::uint32_t table[256];
    static bool tableMade = false;
    if (!tableMade) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        tableMade = true;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Samples per pixel of a PNG colour type; 0 for a type PNG does not define.
unsigned samplesPerPixel(unsigned colourType)
{
    switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
    }
}

std::string format(const char* text, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, text, a, b, c);
    return buffer;
}

}  // namespace

bool checkPngStructure(const unsigned char* bytes, std::size_t size, std::string& error)
{
    if (size < sizeof pngSignature || !std::equal(pngSignature, pngSignature + sizeof pngSignature, bytes)) {
        error = "it is not a PNG file (no PNG signature)";
        return false;
    }

    unsigned long long width = 0, height = 0, rawBytes = 0, imageDataBytes = 0;
    bool headerSeen = false;
    std::size_t offset = sizeof pngSignature;
    for (;;) {
        const std::size_t remaining = size - offset;
        if (remaining == 0) {
            error = format("it ends at byte %llu without an IEND chunk", offset);
            return false;
        }
        if (remaining < chunkFrame) {
            error = format("it ends inside the chunk at byte %llu", offset);
            return false;
        }
        const unsigned char* chunk = bytes + offset;
        const std::uint32_t length = bigEndian32(chunk);
        const unsigned char* type = chunk + 4;
        const std::string typeName(reinterpret_cast<const char*>(type), 4);
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3])) {
            error = format("the chunk at byte %llu has no valid type", offset);
            return false;
        }
        if (length > maxChunkLength || length > remaining - chunkFrame) {
            error = "chunk " + typeName + format(" at byte %llu claims %llu data bytes, but only %llu remain", offset,
                                                   length, remaining - chunkFrame);
            return false;
        }
        if (chunkCrc(type, 4 + static_cast<std::size_t>(length)) != bigEndian32(type + 4 + length)) {
            error = "chunk " + typeName + format(" at byte %llu fails its CRC check", offset);
            return false;
        }

        if (!headerSeen) {
            if (typeName != "IHDR" || length != 13) {
                error = "it does not begin with a 13-byte IHDR chunk";
                return false;
            }
            width = bigEndian32(type + 4);
            height = bigEndian32(type + 8);
            const unsigned bitDepth = type[12];
            const unsigned samples = samplesPerPixel(type[13]);
            if (width == 0 || height == 0 || width > maxChunkLength || height > maxChunkLength || samples == 0 ||
                (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)) {
                error = format("its IHDR chunk is invalid (%llu x %llu pixels, colour type %llu)", width, height, type[13]);
                return false;
            }
            if (width * height > maxPngPixels) {
                error = format("its picture of %llu x %llu pixels is larger than %llu pixels", width, height, maxPngPixels);
                return false;
            }
            // Each row is one filter byte and its samples, packed to whole bytes.
            rawBytes = height * (1 + (width * samples * bitDepth + 7) / 8);
            headerSeen = true;
        } else if (typeName == "IDAT") {
            imageDataBytes += length;
        } else if (typeName == "IEND") {
            break;  // what follows IEND is no part of the picture
        }
        offset += chunkFrame + length;
    }

    if (imageDataBytes == 0) {
        error = "it has no image data (no IDAT chunk)";
        return false;
    }
    if (rawBytes > imageDataBytes * maxDeflateRatio) {
        error = format("its %llu bytes of image data cannot hold a picture of %llu x %llu pixels", imageDataBytes,
                         width, height);
        return false;
    }
    return true;
}

}  // namespace tavoFramework
