// Damaged picture files: each is refused in bounded time with one WARNING that names the file and
// what is wrong, and the out-values stay untouched. Before the file was checked whole, a chunk
// whose length ran past the end made the decoder spin for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gl/GL_TextureManager.h"
#include "tests/gl/TestPng.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TraceCapture.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t signatureBytes = 8;
constexpr std::size_t ihdrEnd = signatureBytes + 12 + 13;  // the first chunk after IHDR starts here
constexpr std::size_t idatAt = ihdrEnd;                     // in a picture from writePng: its one IDAT

void putBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A whole chunk with a correct CRC.
Bytes chunk(const char* type, const Bytes& data)
{
    Bytes out(12 + data.size());
    putBigEndian32(out.data(), static_cast<std::uint32_t>(data.size()));
    for (std::size_t i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(type[i]);
    std::copy(data.begin(), data.end(), out.begin() + 8);
    putBigEndian32(out.data() + 8 + data.size(), pngCrc32(out.data() + 4, 4 + data.size()));
    return out;
}

Bytes readFile(const std::string& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    return bytes;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

Bytes withLength(Bytes png, std::size_t chunkAt, std::uint32_t length)
{
    putBigEndian32(png.data() + chunkAt, length);
    return png;
}

Bytes inserted(Bytes png, std::size_t at, const Bytes& extra)
{
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
    return png;
}

Bytes cut(Bytes png, std::size_t size)
{
    png.resize(size);
    return png;
}

// `png` with its IHDR replaced by a valid one for a picture of this size (8-bit RGB).
Bytes withHeader(const Bytes& png, std::uint32_t width, std::uint32_t height)
{
    Bytes data(13, 0);
    putBigEndian32(data.data(), width);
    putBigEndian32(data.data() + 4, height);
    data[8] = 8;
    data[9] = 2;
    Bytes out(png.begin(), png.begin() + signatureBytes);
    const Bytes ihdr = chunk("IHDR", data);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    out.insert(out.end(), png.begin() + ihdrEnd, png.end());
    return out;
}

// `png` with its image data (the IDAT after IHDR) replaced by `data` in a chunk of correct CRC.
Bytes withImageData(const Bytes& png, const Bytes& data)
{
    Bytes out(png.begin(), png.begin() + ihdrEnd);
    const Bytes idat = chunk("IDAT", data);
    out.insert(out.end(), idat.begin(), idat.end());
    out.insert(out.end(), png.end() - 12, png.end());  // IEND
    return out;
}

class DamagedPngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        char pattern[] = "/tmp/tavo-damaged-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // 16 x 16 RGB: signature, IHDR, one IDAT, IEND.
        ASSERT_TRUE(writePng(folder + "/good.png", 16, 16, PNG_RGB, 8, Bytes(16 * 16 * 3, 0x5A)));
        good = readFile(folder + "/good.png");
        ASSERT_GT(good.size(), ihdrEnd + 12);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    GLTestContext context{8, 8};
    std::string folder;
    Bytes good;
};

TEST_F(DamagedPngTest, EachDamagedFileIsRefusedWithOneWarningNamingItAndTheFault)
{
    const Bytes text = chunk("tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    const std::size_t iendAt = good.size() - 12;
    Bytes badCrc = good;
    badCrc[idatAt + 8] ^= 0x01;  // first data byte of IDAT
    Bytes afterIend = good;
    afterIend.push_back(0);  // bytes after IEND are no part of the picture: still loads

    const struct {
        const char* file;
        Bytes bytes;
        const char* fault;  // nullptr: the file loads
    } cases[] = {
        // The faults that made the decoder spin: a length running past the end of the file.
        {"text-past-end.png", withLength(inserted(good, ihdrEnd, text), ihdrEnd, 1000),
         "chunk tEXt at byte 33 claims 1000 data bytes, but only"},
        {"idat-past-end.png", withLength(good, idatAt, 4000), "chunk IDAT at byte 33 claims 4000 data bytes, but only"},
        {"idat-huge.png", withLength(good, idatAt, 0x7FFFFFFFu), "chunk IDAT at byte 33 claims 2147483647 data bytes"},
        {"idat-beyond-png.png", withLength(good, idatAt, 0xFFFFFFFFu), "chunk IDAT at byte 33 claims 4294967295 data bytes"},
        {"private-huge.png", withLength(inserted(good, ihdrEnd, chunk("prVt", {1, 2})), ihdrEnd, 0x7FFFFFF0u),
         "chunk prVt at byte 33 claims 2147483632 data bytes"},
        {"iend-past-end.png", withLength(good, iendAt, 16), "chunk IEND at byte"},
        // Broken checks and cut files.
        {"bad-crc.png", badCrc, "chunk IDAT at byte 33 fails its CRC check"},
        {"cut-in-idat.png", cut(good, idatAt + 20), "chunk IDAT at byte 33 claims"},
        {"cut-in-chunk-header.png", cut(good, idatAt + 6), "it ends inside the chunk at byte 33"},
        {"cut-before-iend.png", cut(good, iendAt), "without an IEND chunk"},
        {"cut-after-signature.png", cut(good, signatureBytes), "it ends at byte 8 without an IEND chunk"},
        {"cut-in-signature.png", cut(good, 5), "it is not a PNG file (no PNG signature)"},
        {"empty.png", {}, "it is not a PNG file (no PNG signature)"},
        {"junk.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, "it is not a PNG file (no PNG signature)"},
        // Headers that do not fit the file or the memory a picture may take.
        {"no-ihdr.png", inserted(cut(good, signatureBytes), signatureBytes, chunk("IEND", {})),
         "it does not begin with a 13-byte IHDR chunk"},
        {"bad-type.png", inserted(good, ihdrEnd, chunk("t#Xt", {})), "the chunk at byte 33 has no valid type"},
        {"giant.png", withHeader(good, 100000, 100000), "its picture of 100000 x 100000 pixels is larger than"},
        {"more-than-its-data.png", withHeader(good, 8000, 8000), "cannot hold a picture of 8000 x 8000 pixels"},
        {"no-idat.png", inserted(cut(good, ihdrEnd), ihdrEnd, chunk("IEND", {})), "it has no image data (no IDAT chunk)"},
        // Whole chunks with correct CRCs around image data that does not decode.
        {"bad-deflate.png", withImageData(good, Bytes(200, 0xFF)), "its picture data cannot be decoded"},
        {"deflate-cut-short.png", withImageData(good, Bytes(good.begin() + idatAt + 8, good.begin() + idatAt + 108)),
         "its picture data cannot be decoded"},
        {"after-iend.png", afterIend, nullptr},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + "/" + c.file;
        ASSERT_TRUE(writeFile(path, c.bytes));
        TraceCapture trace;
        unsigned char* pixels = nullptr;
        int width = -7, height = -7, bytesPerPixel = -7;
        const auto start = std::chrono::steady_clock::now();
        const platform::LoadResult loaded = loadImageFile(path.c_str(), pixels, width, height, bytesPerPixel);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0);  // a generous bound: the fault this guards against never returned

        const std::vector<std::string> messages = trace.messages();
        if (!c.fault) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(width, 16);
            EXPECT_TRUE(messages.empty());
            delete[] pixels;
            continue;
        }
        EXPECT_EQ(loaded.outcome, platform::LoadResult::Refused);
        EXPECT_NE(loaded.error.find(c.fault), std::string::npos) << loaded.error;
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(bytesPerPixel, -7);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("WARNING (textureManager): " + path + " is not loaded: ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.fault), std::string::npos) << messages[0];
    }
}

TEST_F(DamagedPngTest, ABufferDecodesAsTheFileWould)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    TraceCapture trace;
    ASSERT_TRUE(decodeImage(good.data(), good.size(), "good", pixels, width, height, bytesPerPixel));
    const std::unique_ptr<unsigned char[]> owned(pixels);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(bytesPerPixel, 3);
    EXPECT_EQ(pixels[0], 0x5A);

    const Bytes damaged = withLength(good, idatAt, 4000);
    unsigned char* none = nullptr;
    EXPECT_FALSE(decodeImage(damaged.data(), damaged.size(), "in memory", none, width, height, bytesPerPixel));
    EXPECT_EQ(none, nullptr);
    const std::vector<std::string> messages = trace.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("WARNING (textureManager): in memory is not loaded: chunk IDAT at byte 33 claims 4000", 0), 0u)
        << messages[0];
}

TEST_F(DamagedPngTest, TheManagerGivesNoTextureForADamagedFileAndTriesItAgainLater)
{
    const std::string path = folder + "/flare1.png";
    ASSERT_TRUE(writeFile(path, withLength(good, idatAt, 4000)));
    TraceCapture trace;
    GL_TextureManager manager;
    EXPECT_EQ(manager.getTexture(path.c_str(), GL_REPEAT, GL_REPEAT), nullptr);
    EXPECT_EQ(trace.messages().size(), 1u);

    ASSERT_TRUE(writeFile(path, good));  // mended: the next request loads it
    GL_Texture* texture = manager.getTexture(path.c_str(), GL_REPEAT, GL_REPEAT);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 16);
}

TEST_F(DamagedPngTest, AFileThatCannotBeOpenedIsNamedUnlessItIsMissing)
{
    TraceCapture trace;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    EXPECT_EQ(loadImageFile((folder + "/missing.png").c_str(), pixels, width, height, bytesPerPixel).outcome,
              platform::LoadResult::Missing);
    EXPECT_TRUE(trace.messages().empty());

    // A folder where a picture should be cannot be read as one.
    std::filesystem::create_directory(folder + "/folder.png");
    EXPECT_EQ(loadImageFile((folder + "/folder.png").c_str(), pixels, width, height, bytesPerPixel).outcome,
              platform::LoadResult::Refused);
    const std::vector<std::string> messages = trace.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "WARNING (textureManager): " + folder + "/folder.png is not loaded: it is not a regular file (a folder)");
}

}  // namespace
