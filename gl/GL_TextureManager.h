// Textures shared by name: each image file is decoded and uploaded once per run. The manager
// owns what it makes; users borrow pointers that stay valid until the manager is destroyed.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "gl/GL_Texture.h"
#include "platform/FileRead.h"

namespace tavoFramework {

class GL_TextureManager {
public:
    GL_TextureManager() = default;
    // Releases every texture it holds (while a context is current) and deletes them.
    virtual ~GL_TextureManager();
    GL_TextureManager(const GL_TextureManager&) = delete;  // the manager owns its textures
    GL_TextureManager& operator=(const GL_TextureManager&) = delete;

    // The texture for `name` (a file name as written, e.g. "data\textures\loading.png"), loading
    // it on first use with these wrap modes; null when the file cannot be loaded (tried again on
    // the next request). A later request with other wrap modes gets the first texture unchanged.
    GL_Texture* getTexture(const char* name, GLint wrapS, GLint wrapT);

    // getTexture for a picture the caller needs, null as from getTexture when it cannot be loaded.
    // A picture that cannot be loaded is named in exactly one WARNING: a file that is there but
    // refused is named by the loader with its fault; a file that cannot be opened is named here,
    // in the caller's trace module (e.g. "stagelight"), as "unable to load file: <name>", followed
    // by "; <consequence>" when one is given. The caller draws without the picture.
    GL_Texture* getRequiredTexture(const char* name, GLint wrapS, GLint wrapT, const char* module,
                                   const char* consequence = nullptr);

    // Stores `texture` under `name` unless a texture is already there. True when the name already
    // held one (nothing changes), false when `texture` was stored (the manager then owns it).
    bool addTexture(const char* name, GL_Texture* texture);

    // Reads again every picture held whose file is among `changed` (paths as platform::filePath
    // writes them, e.g. "data/textures/flare1.png") and uploads it into the same texture object
    // and GL name, so that every borrowed pointer draws the new picture. A file that is refused
    // (damaged, half-written: checked and named by the loader, in one WARNING) or that is gone
    // (named here, in one WARNING) leaves the picture that was loaded in use. Returns how many
    // pictures were replaced. Needs the GL context current.
    int reloadChanged(const std::vector<std::string>& changed);

private:
    // getTexture, with what became of the file in `result` (Loaded for a texture already held).
    GL_Texture* loadTexture(const char* name, GLint wrapS, GLint wrapT, platform::LoadResult& result);

    std::map<std::string, GL_Texture*> textures;
};

// Decodes a PNG file through DevIL. On success (Loaded) the caller owns `pixels` (delete[]); rows
// come top row first, bytes exactly as decoded. Otherwise the out-values are untouched: Missing,
// silently, for a file that is not there (the caller names it); Refused, with one WARNING naming
// the file as the system names it and why (the reason also in the result: not a regular file,
// unreadable, larger than 64 MB, not a PNG, chunks that do not fit the file or fail their CRC, a
// picture too large, data that does not decode). Takes bounded time and memory whatever the file
// holds, and never waits on a file that is not a regular one. A file prefetched from the same
// working directory is not decoded again: its result is taken, and a refusal is named then. Safe to
// call from any thread (the decoder itself runs one image at a time).
platform::LoadResult loadImageFile(const char* path, unsigned char*& pixels, int& width, int& height,
                                   int& bytesPerPixel);

// Decodes a PNG file held in memory (`size` bytes) as loadImageFile decodes the file it reads;
// `name` names it in the WARNING of a refusal.
bool decodeImage(const unsigned char* bytes, std::size_t size, const char* name, unsigned char*& pixels, int& width,
                 int& height, int& bytesPerPixel);

// Starts decoding an image file on a worker thread; the next loadImageFile of the same file from
// the same working directory takes the result (success or failure) instead of decoding it again.
// A file already being prefetched is not started twice.
void prefetchImageFile(const char* path);

// Waits for the prefetches nobody took and frees their pictures.
void dropImagePrefetches();

}  // namespace tavoFramework
