// Every reader of the show's outside data (the sync file, which the editor's snapshots and undo
// share; the pictures; the music; the time codes) meets files that are not files, or are far too
// large: each is refused at once, without waiting on it or reading it, in exactly one WARNING that
// names the file and the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // symlink, truncate

#include "gl/GL_TextureManager.h"
#include "layers/Layer_Prompter.h"
#include "platform/FileRead.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundDecoder.h"
#include "sync/Sync_ControllerList.h"
#include "tests/support/TraceCapture.h"

using namespace tavoFramework;

namespace {

constexpr std::uint64_t megabyte = 1024 * 1024;

// One reader: its largest file, and a load that tells whether the file loaded.
struct Reader {
    const char* name;
    std::uint64_t maxBytes;
    std::function<bool(const std::string&)> load;
};

const Reader readers[] = {
    {"sync file", 32 * megabyte,
     [](const std::string& file) {
         Sync_ControllerList list;
         return static_cast<bool>(list.loadFile(file.c_str()));
     }},
    {"picture", 64 * megabyte,
     [](const std::string& file) {
         unsigned char* pixels = nullptr;
         int width = 0, height = 0, bytesPerPixel = 0;
         const bool loaded = static_cast<bool>(loadImageFile(file.c_str(), pixels, width, height, bytesPerPixel));
         delete[] pixels;
         return loaded;
     }},
    {"music", static_cast<std::uint64_t>(sound::MAX_MP3_FILE_BYTES),
     [](const std::string& file) {
         sound::Stream* stream = sound::openStream(file.c_str(), sound::STREAM_STEREO);
         sound::stop(stream);
         return stream != nullptr;
     }},
    {"time codes", 8 * megabyte,
     [](const std::string& file) {
         Layer_Prompter prompter;
         return static_cast<bool>(prompter.readTimeCodes(file.c_str()));
     }},
};

// What stands where the file should be.
struct Impostor {
    const char* name;
    std::function<bool(const std::string& file, std::uint64_t maxBytes)> make;
    const char* reason;
};

const Impostor impostors[] = {
    {"a FIFO nobody writes to", [](const std::string& file, std::uint64_t) { return mkfifo(file.c_str(), 0600) == 0; },
     "is not a regular file (a FIFO)"},
    {"a link to /dev/zero", [](const std::string& file, std::uint64_t) { return symlink("/dev/zero", file.c_str()) == 0; },
     "is not a regular file (a character device)"},
    {"a folder", [](const std::string& file, std::uint64_t) { return mkdir(file.c_str(), 0700) == 0; },
     "is not a regular file (a folder)"},
    {"a file one byte past the cap",
     [](const std::string& file, std::uint64_t maxBytes) {
         std::FILE* made = std::fopen(file.c_str(), "wb");
         if (!made)
             return false;
         std::fclose(made);
         return truncate(file.c_str(), static_cast<off_t>(maxBytes + 1)) == 0;  // sparse: costs no disk
     },
     "is larger than "},
};

TEST(OutsideFiles, EveryReaderRefusesWhatIsNotARegularFileOrIsTooLargeAtOnceInOneWarning)
{
    const std::string folder = (std::filesystem::temp_directory_path() / ("tavo-outside-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const Reader& reader : readers) {
        for (const Impostor& impostor : impostors) {
            SCOPED_TRACE(std::string(reader.name) + ", " + impostor.name);
            const std::string file = folder + "/input";
            std::filesystem::remove_all(file);
            ASSERT_TRUE(impostor.make(file, reader.maxBytes));

            tavoTest::TraceCapture trace;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(reader.load(file));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(seconds, 2.0) << "refused without waiting on the file or reading it";

            const std::vector<std::string> messages = trace.messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind("WARNING (", 0), 0u) << messages[0];
            EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(impostor.reason), std::string::npos) << messages[0];
        }
    }
    std::filesystem::remove_all(folder);
}

// The reader under them all: a regular file is read whole up to its cap, and each other case says
// what it met, with nothing read.
TEST(OutsideFiles, TheWholeFileReaderTellsWhatItMet)
{
    const std::string folder = (std::filesystem::temp_directory_path() / ("tavo-read-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const auto write = [&](const char* name, const std::string& bytes) {
        std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    write("ten", "0123456789");
    write("empty", "");
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

    const struct {
        std::string name;  // in the system's style: a backslash stands between folders
        std::size_t maxBytes;
        platform::ReadStatus status;
        std::string bytes;
        std::string error;
    } cases[] = {
        {folder + "\\ten", 10, platform::ReadStatus::Read, "0123456789", ""},
        {folder + "//empty", 10, platform::ReadStatus::Read, "", ""},
        {folder + "/ten", 9, platform::ReadStatus::TooLarge, "", "is larger than 9 bytes"},
        {folder + "/none", 10, platform::ReadStatus::Missing, "", "does not exist (No such file or directory)"},
        {folder + "/ten/below", 10, platform::ReadStatus::Unreadable, "", "cannot be opened (Not a directory)"},
        {folder + "/fifo", 10, platform::ReadStatus::NotRegular, "", "is not a regular file (a FIFO)"},
        {folder, 10, platform::ReadStatus::NotRegular, "", "is not a regular file (a folder)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = {'x'};  // replaced, never appended to
        std::string error = "stale";
        EXPECT_EQ(platform::readWholeFile(c.name.c_str(), c.maxBytes, bytes, error), c.status);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        EXPECT_EQ(error, c.error);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
