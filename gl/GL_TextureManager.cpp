// Shared textures by name, and the one function through which the system decodes image files.
#include "gl/GL_TextureManager.h"

#include <IL/il.h>  // image decoding

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <new>
#include <string>
#include <vector>

#include "gl/GL_MemTexture.h"
#include "gl/PngStructure.h"
#include "platform/FileRead.h"
#include "platform/Files.h"
#include "platform/GLContext.h"
#include "platform/Trace.h"

namespace tavoFramework {

namespace {

bool imageLibraryStarted = false;  // ilInit runs once per process
const char* const module = "textureManager";
std::mutex imageLibrary;           // the decoder keeps one bound image: one decode at a time
const void* handedOver = nullptr;  // decoded pixels being handed over (see decoderFree)

// The decoder allocates through these, with new[] and delete[] as the decoded pixels' owners
// free them, so that a decoded picture is handed over as it is rather than copied (a copy would
// hold the largest pictures twice for a moment, on a worker thread while the main thread loads).
// The decoder may also free blocks it made before it was given these (with its own allocator,
// malloc's kind); only the blocks in `decoderBlocks` are ours. A handed-over block leaves
// `decoderBlocks`, and the decoder's free of it leaves it alone. Used with `imageLibrary` held only.
std::set<const void*> decoderBlocks;

void* ILAPIENTRY decoderAllocate(const ILsizei bytes)
{
    unsigned char* block = new (std::nothrow) unsigned char[bytes];
    if (block)
        decoderBlocks.insert(block);
    return block;
}

void ILAPIENTRY decoderFree(const void* block)
{
    if (!block)
        return;
    const auto ours = decoderBlocks.find(block);
    if (ours != decoderBlocks.end()) {
        decoderBlocks.erase(ours);
        delete[] static_cast<const unsigned char*>(block);
    } else if (block != handedOver) {
        std::free(const_cast<void*>(block));
    }
}

// A decoded picture, or what became of the file instead; handed from a prefetch to the
// loadImageFile that takes it, which then reports a refusal as a decode of its own would.
struct DecodedImage {
    platform::LoadResult result;  // Missing until decoded or refused
    std::unique_ptr<unsigned char[]> pixels;
    int width = 0, height = 0, bytesPerPixel = 0;
};

// Prefetches by the file's full path, so a change of working directory finds none.
std::mutex prefetchTable;
std::map<std::string, std::future<DecodedImage>> prefetches;

// The path that opens `path` from the working directory of now, whichever it is later.
std::string fullPath(const char* path)
{
    const std::string relative = platform::filePath(path);
    return !relative.empty() && relative[0] == '/' ? relative : platform::workingDirectory() + "/" + relative;
}

// Largest image file read, in bytes: a picture of the largest accepted size fits many times over.
constexpr std::size_t maxImageFileBytes = 64u * 1024u * 1024u;

// Decodes a PNG held in memory. The chunks are checked before the decoder sees them, and the
// decoder works on a buffer of known size whose structure fits it: whatever the bytes, decoding
// takes bounded time and memory. Writes nothing; a refusal says why in its result.
DecodedImage decodeBytes(const unsigned char* bytes, std::size_t size)
{
    DecodedImage decoded;
    decoded.result.outcome = platform::LoadResult::Refused;
    if (!checkPngStructure(bytes, size, decoded.result.error))
        return decoded;

    const std::lock_guard<std::mutex> lock(imageLibrary);
    if (!imageLibraryStarted) {
        ilSetMemory(decoderAllocate, decoderFree);
        ilInit();
        imageLibraryStarted = true;
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool loaded = ilLoadL(IL_PNG, bytes, static_cast<ILuint>(size)) == IL_TRUE;

    // The decoder's answers are outside data: a size that is not positive, or whose byte count
    // does not fit in memory, is refused like an undecodable file.
    const ILint imageWidth = loaded ? ilGetInteger(IL_IMAGE_WIDTH) : 0;
    const ILint imageHeight = loaded ? ilGetInteger(IL_IMAGE_HEIGHT) : 0;
    const ILint imageBytesPerPixel = loaded ? ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) : 0;
    const ILubyte* data = loaded ? ilGetData() : nullptr;
    loaded = loaded && data && imageWidth > 0 && imageHeight > 0 && imageBytesPerPixel > 0 &&
             static_cast<unsigned long long>(imageWidth) * imageHeight * imageBytesPerPixel <=
                 static_cast<unsigned long long>(std::numeric_limits<int>::max());
    if (loaded) {
        const std::size_t byteCount = static_cast<std::size_t>(imageWidth) * imageHeight * imageBytesPerPixel;
        if (decoderBlocks.erase(data) == 1) {
            handedOver = data;
            decoded.pixels.reset(const_cast<ILubyte*>(data));
        } else {
            decoded.pixels.reset(new unsigned char[byteCount]);
            std::memcpy(decoded.pixels.get(), data, byteCount);
        }
        decoded.width = imageWidth;
        decoded.height = imageHeight;
        decoded.bytesPerPixel = imageBytesPerPixel;
        decoded.result.outcome = platform::LoadResult::Loaded;
    } else {
        decoded.result.error = "its picture data cannot be decoded";
    }

    // The decoder's image goes; its pixels, when they were handed over, stay ours.
    ilBindImage(0);
    ilDeleteImages(1, &image);
    handedOver = nullptr;
    return decoded;
}

DecodedImage decodeFile(const std::string& filePath)
{
    std::vector<unsigned char> bytes;
    DecodedImage decoded;
    const platform::ReadStatus read = platform::readWholeFile(filePath.c_str(), maxImageFileBytes, bytes,
                                                              decoded.result.error);
    if (read == platform::ReadStatus::Missing)
        return decoded;
    if (read != platform::ReadStatus::Read) {
        decoded.result.outcome = platform::LoadResult::Refused;
        decoded.result.error = "it " + decoded.result.error;
        return decoded;
    }
    return decodeBytes(bytes.data(), bytes.size());
}

// Hands a decoded picture to the caller, or names the refused file `name` in one WARNING (a
// missing file is the caller's to report).
platform::LoadResult takeImage(DecodedImage decoded, const char* name, unsigned char*& pixels, int& width, int& height,
                               int& bytesPerPixel)
{
    if (decoded.result.outcome == platform::LoadResult::Refused)
        Trace::write(WARNING, module, "%s is not loaded: %s", platform::filePath(name).c_str(),
                     decoded.result.error.c_str());
    if (decoded.result.outcome == platform::LoadResult::Loaded) {
        pixels = decoded.pixels.release();
        width = decoded.width;
        height = decoded.height;
        bytesPerPixel = decoded.bytesPerPixel;
    }
    return decoded.result;
}

}  // namespace

// The manager owns its textures: their GL names go back while a context is current (otherwise
// they end with the context), and the objects are deleted.
GL_TextureManager::~GL_TextureManager()
{
    const bool contextCurrent = platform::glContextCurrent();
    for (auto& entry : textures) {
        if (entry.second && contextCurrent)
            entry.second->release();
        delete entry.second;
    }
    textures.clear();
}

GL_Texture* GL_TextureManager::getTexture(const char* name, GLint wrapS, GLint wrapT)
{
    platform::LoadResult result;
    return loadTexture(name, wrapS, wrapT, result);
}

GL_Texture* GL_TextureManager::loadTexture(const char* name, GLint wrapS, GLint wrapT, platform::LoadResult& result)
{
    GL_Texture*& held = textures[name];  // a failed name keeps its null entry
    result = platform::LoadResult{platform::LoadResult::Loaded, {}};
    if (held)
        return held;

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    result = loadImageFile(name, pixels, width, height, bytesPerPixel);
    if (!result)
        return nullptr;

    GL_MemTexture* texture = new GL_MemTexture;
    if (bytesPerPixel == 3) {
        texture->upload(pixels, width, height, GL_RGB, wrapS, wrapT);
    } else if (bytesPerPixel == 4) {
        texture->upload(pixels, width, height, GL_RGBA, wrapS, wrapT);
    } else {
        // Palette, grey and 16-bit images arrive in other layouts; the texture stays without an
        // image (32 x 32, no GL name), so the author is told why the picture does not show.
        Trace::write(WARNING, module, "%s has %d bytes per pixel; only 3 (RGB) or 4 (RGBA) make a texture",
                     platform::filePath(name).c_str(), bytesPerPixel);
    }
    delete[] pixels;

    addTexture(name, texture);
    return texture;
}

int GL_TextureManager::reloadChanged(const std::vector<std::string>& changed)
{
    int replaced = 0;
    for (const auto& [name, texture] : textures) {
        // Only pictures this manager uploaded can be uploaded again; a name that never loaded has
        // no borrower to see a new picture.
        auto* memTexture = dynamic_cast<GL_MemTexture*>(texture);
        const std::string path = platform::filePath(name.c_str());
        if (!memTexture || std::find(changed.begin(), changed.end(), path) == changed.end())
            continue;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0, bytesPerPixel = 0;
        const platform::LoadResult result = loadImageFile(name.c_str(), pixels, width, height, bytesPerPixel);
        if (result.outcome == platform::LoadResult::Missing)
            Trace::write(WARNING, module, "%s is gone; the picture loaded from it stays in use", path.c_str());
        if (!result)
            continue;
        const std::unique_ptr<unsigned char[]> owned(pixels);
        if (bytesPerPixel != 3 && bytesPerPixel != 4) {
            Trace::write(WARNING, module, "%s has %d bytes per pixel; only 3 (RGB) or 4 (RGBA) make a texture, so the "
                                          "picture loaded before stays in use",
                         path.c_str(), bytesPerPixel);
            continue;
        }
        memTexture->replace(owned.get(), width, height, bytesPerPixel == 3 ? GL_RGB : GL_RGBA);
        ++replaced;
        Trace::write(INFO, module, "%s reloaded", path.c_str());
    }
    return replaced;
}

GL_Texture* GL_TextureManager::getRequiredTexture(const char* name, GLint wrapS, GLint wrapT, const char* module,
                                                  const char* consequence)
{
    platform::LoadResult result;
    GL_Texture* texture = loadTexture(name, wrapS, wrapT, result);
    // A refused file was named by the loader with its fault already; a missing one is named here.
    if (texture || result.outcome != platform::LoadResult::Missing)
        return texture;
    if (consequence)
        Trace::write(WARNING, module, "unable to load file: %s; %s", platform::filePath(name).c_str(), consequence);
    else
        Trace::write(WARNING, module, "unable to load file: %s", platform::filePath(name).c_str());
    return nullptr;
}

bool GL_TextureManager::addTexture(const char* name, GL_Texture* texture)
{
    GL_Texture*& held = textures[name];
    if (held)
        return true;
    held = texture;
    return false;
}

platform::LoadResult loadImageFile(const char* path, unsigned char*& pixels, int& width, int& height,
                                   int& bytesPerPixel)
{
    const std::string filePath = fullPath(path);
    std::future<DecodedImage> prefetched;
    {
        const std::lock_guard<std::mutex> lock(prefetchTable);
        const auto found = prefetches.find(filePath);
        if (found != prefetches.end()) {
            prefetched = std::move(found->second);
            prefetches.erase(found);
        }
    }
    return takeImage(prefetched.valid() ? prefetched.get() : decodeFile(filePath), path, pixels, width, height,
                     bytesPerPixel);
}

bool decodeImage(const unsigned char* bytes, std::size_t size, const char* name, unsigned char*& pixels, int& width,
                 int& height, int& bytesPerPixel)
{
    return static_cast<bool>(takeImage(decodeBytes(bytes, size), name, pixels, width, height, bytesPerPixel));
}

void prefetchImageFile(const char* path)
{
    const std::string filePath = fullPath(path);
    const std::lock_guard<std::mutex> lock(prefetchTable);
    if (prefetches.count(filePath) == 0)
        prefetches[filePath] = std::async(std::launch::async, decodeFile, filePath);
}

void dropImagePrefetches()
{
    std::map<std::string, std::future<DecodedImage>> left;
    {
        const std::lock_guard<std::mutex> lock(prefetchTable);
        left.swap(prefetches);
    }
    // Each future waits for its decode as it goes.
}

}  // namespace tavoFramework
