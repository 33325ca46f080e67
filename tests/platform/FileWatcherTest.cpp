// The watcher of the resource folders: files written in place or renamed into place, batches of
// changes close together, a folder removed and made again, files outside the watched folders, and
// the hand-over through the message queue. Real inotify in a fresh folder; the batch clock is the
// test's own (poll's milliseconds), so no case waits on the wall clock but the last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileWatcher.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/Time.h"

namespace {

using namespace tavoFramework;
using platform::FileWatcher;
using Names = std::vector<std::string>;

class WatchedFolder : public testing::Test {
protected:
    void SetUp() override
    {
        previous = platform::workingDirectory();
        char pattern[] = "/tmp/tavo-watch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
        std::filesystem::create_directories("data/textures");
        std::filesystem::create_directories("karaoke");
        std::filesystem::create_directories("tools");
        write("flare1.png", "old");
        write("data/textures/noise.png", "old");
        write("karaoke/timecode.txt", "old");
    }
    void TearDown() override
    {
        platform::setWorkingDirectory(previous.c_str());
        std::filesystem::remove_all(folder);
    }
    static void write(const std::string& path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    // As tools and editors save: a temporary file beside it, renamed over it.
    static void replace(const std::string& path, const std::string& content)
    {
        write(path + ".tmp~", content);
        std::filesystem::rename(path + ".tmp~", path);
    }
    // The batch complete after the changes made so far, at `nowMs` + QUIET_MS.
    static Names settle(FileWatcher& watcher, std::int64_t nowMs)
    {
        EXPECT_EQ(watcher.poll(nowMs), Names{}) << "a batch is handed on only once it is quiet";
        return watcher.poll(nowMs + FileWatcher::QUIET_MS);
    }
    std::string previous, folder;
};

const std::vector<std::string> showFolders = {".", "data", "data\\textures", "karaoke"};

TEST_F(WatchedFolder, FilesWrittenRenamedOrRemovedAreNamedOnceEach)
{
    FileWatcher watcher(showFolders);
    EXPECT_EQ(watcher.poll(0), Names{}) << "nothing changed since the watch began";
    EXPECT_EQ(watcher.poll(1000), Names{});

    replace("data/textures/noise.png", "new");
    EXPECT_EQ(settle(watcher, 1000), (Names{"data/textures/noise.png"}))
        << "a rename into place counts; the temporary file made and renamed away within the batch does not";

    write("karaoke/timecode.txt", "written in place");
    EXPECT_EQ(settle(watcher, 2000), (Names{"karaoke/timecode.txt"}));

    std::filesystem::remove("flare1.png");
    EXPECT_EQ(settle(watcher, 3000), (Names{"flare1.png"})) << "a file of \".\" is named without a folder";

    write("flare1.png", "back");
    EXPECT_EQ(settle(watcher, 4000), (Names{"flare1.png"}));
    EXPECT_EQ(watcher.poll(5000), Names{}) << "each batch is handed on once";
}

TEST_F(WatchedFolder, ChangesWithinTheQuietTimeMakeOneBatch)
{
    FileWatcher watcher(showFolders);
    replace("flare1.png", "1");
    EXPECT_EQ(watcher.poll(0), Names{});
    replace("data/textures/noise.png", "1");
    replace("flare1.png", "2");
    write("flare1.png", "3");
    EXPECT_EQ(watcher.poll(FileWatcher::QUIET_MS - 40), Names{}) << "changes are still coming";
    // The latest change was seen at QUIET_MS - 40: the batch is quiet QUIET_MS after that.
    EXPECT_EQ(watcher.poll(2 * FileWatcher::QUIET_MS - 41), Names{});
    EXPECT_EQ(watcher.poll(2 * FileWatcher::QUIET_MS - 40), (Names{"data/textures/noise.png", "flare1.png"}))
        << "sorted, each file once";

    // A file rewritten without pause is handed on once its first change is LONGEST_WAIT_MS old.
    const std::int64_t start = 10000;
    std::int64_t now = start;
    Names batch;
    for (; batch.empty() && now <= start + 2 * FileWatcher::LONGEST_WAIT_MS; now += FileWatcher::QUIET_MS / 2) {
        write("karaoke/timecode.txt", std::to_string(now));
        batch = watcher.poll(now);
    }
    EXPECT_EQ(batch, (Names{"karaoke/timecode.txt"}));
    EXPECT_EQ(now - FileWatcher::QUIET_MS / 2, start + FileWatcher::LONGEST_WAIT_MS);
}

TEST_F(WatchedFolder, AFolderRemovedAndMadeAgainIsWatchedAgain)
{
    FileWatcher watcher(showFolders);
    std::filesystem::remove_all("data");
    EXPECT_EQ(settle(watcher, 0), (Names{"data/textures/noise.png"})) << "a removed file counts as changed";

    // Made again, with its file written before the watcher saw the folder.
    std::filesystem::create_directories("data/textures");
    write("data/textures/noise.png", "made again");
    EXPECT_EQ(settle(watcher, 1000), (Names{"data/textures/noise.png"}));

    replace("data/textures/noise.png", "changed in the new folder");
    EXPECT_EQ(settle(watcher, 2000), (Names{"data/textures/noise.png"})) << "the new folder is watched";

    // A folder renamed away and another renamed into its place.
    std::filesystem::create_directories("karaoke.new");
    write("karaoke.new/timecode.txt", "new");
    std::filesystem::rename("karaoke", "karaoke.old");
    std::filesystem::rename("karaoke.new", "karaoke");
    EXPECT_EQ(settle(watcher, 3000), (Names{"karaoke/timecode.txt"}));
    write("karaoke.old/timecode.txt", "the old folder, elsewhere now");
    EXPECT_EQ(settle(watcher, 4000), Names{}) << "the folder renamed away is no longer watched";
    write("karaoke/timecode.txt", "again");
    EXPECT_EQ(settle(watcher, 5000), (Names{"karaoke/timecode.txt"}));
}

TEST_F(WatchedFolder, FilesOutsideTheWatchedFoldersNeverCount)
{
    FileWatcher watcher({"data\\textures", "karaoke"});
    write("tools/make.sh", "outside");
    write("flare1.png", "in \".\", which is not watched here");
    write("data/sync.dat", "in data, above a watched folder");
    std::filesystem::create_directories("karaoke/old");
    write("karaoke/old/timecode.txt", "in a folder below a watched one");
    EXPECT_EQ(watcher.poll(0), Names{});
    EXPECT_EQ(watcher.poll(FileWatcher::QUIET_MS), Names{});

    write("karaoke/timecode.txt", "inside");
    EXPECT_EQ(settle(watcher, 1000), (Names{"karaoke/timecode.txt"}));
}

TEST_F(WatchedFolder, AFolderMissingAtTheStartIsWatchedOnceMade)
{
    FileWatcher watcher({"editor"});
    std::filesystem::create_directories("editor");
    write("editor/button-play.png", "new");
    EXPECT_EQ(settle(watcher, 0), (Names{"editor/button-play.png"}));
}

TEST_F(WatchedFolder, ABatchIsPostedAsOneMessageAndTakenOnce)
{
    FileWatcher watcher(showFolders);
    // Empty the queue first; it is the thread's, shared with the other tests.
    platform::Message message;
    while (platform::peekMessage(message)) {
    }
    replace("flare1.png", "new");
    watcher.postChanges(nullptr);
    EXPECT_FALSE(platform::peekMessage(message)) << "the batch is not quiet yet";
    platform::sleepMs(static_cast<unsigned>(FileWatcher::QUIET_MS + 20));
    watcher.postChanges(nullptr);
    watcher.postChanges(nullptr);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_FILESCHANGED));
    EXPECT_FALSE(platform::peekMessage(message)) << "one message per batch";
    EXPECT_EQ(watcher.takeChanges(), (Names{"flare1.png"}));
    EXPECT_EQ(watcher.takeChanges(), Names{});
}

}  // namespace
