// Where a run reads and writes the controllers: a resources folder's own files, or, for an
// installed show, the user's copy in the XDG folders, and the way back to the installed show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "show/ShowFiles.h"

namespace {

using namespace tavoFramework;
namespace fs = std::filesystem;

class ShowFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavo-showfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ShowFilesTest, TheResourcesOwnFilesOrTheUsersCopy)
{
    const std::string data = (root / "share/tavoFramework").string(), state = (root / "state/tavoFramework").string();
    const ShowFiles own = ShowFiles::forResources(false, data, state);
    EXPECT_FALSE(own.userData);
    EXPECT_EQ(own.playedSyncFile, "data\\demosynch.dat");
    EXPECT_EQ(own.savedSyncFile, "data\\demosynch.dat");
    EXPECT_EQ(own.editorFolder, "editor");
    std::string error;
    EXPECT_TRUE(own.makeFolders(error));
    EXPECT_FALSE(fs::exists(root / "share"));

    // No copy yet: the installed file plays, the editor saves the user's copy.
    const ShowFiles fresh = ShowFiles::forResources(true, data, state);
    EXPECT_TRUE(fresh.userData);
    EXPECT_EQ(fresh.playedSyncFile, "data\\demosynch.dat");
    EXPECT_EQ(fresh.savedSyncFile, data + "/data/demosynch.dat");
    EXPECT_EQ(fresh.editorFolder, state + "/editor");
    ASSERT_TRUE(fresh.makeFolders(error)) << error;
    EXPECT_TRUE(fs::is_directory(root / "share/tavoFramework/data"));
    EXPECT_TRUE(fs::is_directory(root / "state/tavoFramework/editor"));

    // Once saved, the copy plays.
    std::ofstream(fresh.savedSyncFile) << "keys";
    const ShowFiles saved = ShowFiles::forResources(true, data, state);
    EXPECT_EQ(saved.playedSyncFile, data + "/data/demosynch.dat");

    // Without a home there is nowhere to keep a copy: the resources folder's own files.
    EXPECT_FALSE(ShowFiles::forResources(true, "", "").userData);
}

TEST_F(ShowFilesTest, ResetMovesTheCopyAsideAndTheInstalledFilePlaysAgain)
{
    const std::string data = (root / "share/tavoFramework").string(), state = (root / "state/tavoFramework").string();
    std::string message;
    EXPECT_TRUE(ShowFiles::forResources(true, data, state).resetUserData(message));
    EXPECT_NE(message.find("no edits of your own to reset"), std::string::npos) << message;

    const ShowFiles files = ShowFiles::forResources(true, data, state);
    std::string error;
    ASSERT_TRUE(files.makeFolders(error)) << error;
    std::ofstream(files.savedSyncFile) << "keys";
    ASSERT_TRUE(ShowFiles::forResources(true, data, state).resetUserData(message));
    EXPECT_FALSE(fs::exists(files.savedSyncFile));
    int kept = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "share/tavoFramework/data")) {
        EXPECT_EQ(entry.path().filename().string().rfind("demosynch.dat.reset-", 0), 0u) << entry.path();
        EXPECT_NE(message.find(entry.path().string()), std::string::npos) << message;
        std::ifstream in(entry.path());
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keys");
        ++kept;
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(ShowFiles::forResources(true, data, state).playedSyncFile, "data\\demosynch.dat");
}

}  // namespace
