// The editor's lock, sync-file stamp, snapshot names and recovery files, without a window: two
// editors are two Sync_EditorFiles over the same folder, with process ids of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>  // getpid

#include "editor/Sync_EditorFiles.h"
#include "platform/Files.h"
#include "sync/Sync_ControllerList.h"
#include "tests/support/TraceCapture.h"

namespace tavoTest {
namespace {

using namespace tavoFramework;

// Written with a backslash. The tests compare messages against platform::filePath(SYNC) rather
// than this literal, and remove the file under its forward-slash name.
constexpr const char* SYNC = "data\\demosynch.dat";

// Each test runs in a fresh folder under /tmp, made the working directory, with data, editor and
// temporary subfolders. The sync file starts with controller "A" holding one key at 1 s with value
// 0.5.
class EditorFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can step out of the folder before removing it.
        home = platform::workingDirectory();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        // Afterwards the array holds the new folder's name.
        char pattern[] = "/tmp/tavo-editorfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
        std::filesystem::create_directory("data");
        std::filesystem::create_directory("editor");
        std::filesystem::create_directory("temporary");
        // An unset TMPDIR is stored as an empty string, which TearDown turns back into unset
        // rather than setting it empty.
        const char* temporary = std::getenv("TMPDIR");
        savedTemporary = temporary ? temporary : "";
        // Points the temporary folder into the test folder, so the recovery fallback writes where
        // the test can check it and remove_all cleans it up.
        setenv("TMPDIR", (folder + "/temporary").c_str(), 1);
        saved.findOrCreate("A")->addKey(1, 0.5f);
        ASSERT_TRUE(saved.saveFile(SYNC));
    }
    void TearDown() override
    {
        if (savedTemporary.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTemporary.c_str(), 1);
        // Returns to the old directory before remove_all, so the folder being removed is no longer
        // the working directory.
        platform::setWorkingDirectory(home.c_str());
        std::filesystem::remove_all(folder);
    }

    // Another program's save: one controller with one key.
    static void writeSync(const char* controller, float time)
    {
        // A separate list, so the fixture's saved list stays as it was and can be written again
        // for the next case.
        Sync_ControllerList other;
        other.findOrCreate(controller)->addKey(time, 0.5f);
        ASSERT_TRUE(other.saveFile(SYNC));
    }

    // A fixed time where only the second varies. The names checked below show how its fields are
    // printed.
    static platform::SystemTime at(int second)
    {
        return platform::SystemTime{2026, 3, 4, 5, 9, 8, second, 0};
    }

    std::string home, folder, savedTemporary;
    Sync_ControllerList saved;  // what the sync file holds at the start
};

// Both objects live in this one process. The lock holder is therefore named by the real getpid(),
// not by the ids 101 or 202 given to the constructors.
TEST_F(EditorFiles, SecondEditorIsReadOnlyAndNamesTheFirst)
{
    Sync_EditorFiles first(SYNC, "editor", 101);
    Sync_EditorFiles second(SYNC, "editor", 202);
    ASSERT_TRUE(first.open());
    EXPECT_FALSE(first.readOnly());
    EXPECT_FALSE(second.open());
    EXPECT_TRUE(second.readOnly());
    const std::string holder = "process " + std::to_string(getpid()) + ")";
    EXPECT_EQ(second.readOnlyReason(), platform::filePath(SYNC) + " is being edited by another editor (" + holder);

    // maySave returns false and fills reason when saving is refused. For the read-only editor, the
    // reason names the holder and contains "read-only".
    std::string reason;
    EXPECT_TRUE(first.maySave(reason)) << reason;
    EXPECT_FALSE(second.maySave(reason));
    EXPECT_NE(reason.find(holder), std::string::npos) << reason;
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;

    // close releases the lock, so a third object can open afterwards.
    first.close();
    Sync_EditorFiles third(SYNC, "editor", 303);
    EXPECT_TRUE(third.open()) << "the lock goes when the first editor ends";
}

// Another program's write of the same single key (A at 1 s) still allows the save. Only different
// keys or a removed file refuse it.
TEST_F(EditorFiles, SaveIsRefusedWhenTheFileOnDiskIsNotTheOneLoadedOrSaved)
{
    enum Change { NONE, OTHER_KEYS, SAME_KEYS, REMOVED };
    const struct {
        const char* name;
        Change change;
        bool allowed;
    } cases[] = {
        {"untouched", NONE, true},
        {"another program saved other keys", OTHER_KEYS, false},
        {"another program saved the same keys", SAME_KEYS, true},
        {"removed", REMOVED, false},
    };
    for (const auto& example : cases) {
        // Resets the disk to the fixture's content, since earlier cases changed or removed the
        // file.
        ASSERT_TRUE(saved.saveFile(SYNC));
        Sync_EditorFiles files(SYNC, "editor", 101);
        files.open();
        if (example.change == OTHER_KEYS || example.change == SAME_KEYS)
            writeSync("A", example.change == SAME_KEYS ? 1.0f : 2.0f);
        if (example.change == REMOVED)
            std::filesystem::remove("data/demosynch.dat");
        std::string reason;
        EXPECT_EQ(files.maySave(reason), example.allowed) << example.name;
        if (!example.allowed) {
            EXPECT_EQ(reason, platform::filePath(SYNC) +
                                  " was changed on disk by another program since this editor loaded or saved it; "
                                  "\"reset\" loads that version")
                << example.name;
        }
        // noteSyncFile takes whatever is on disk now as this editor's own. After it, maySave
        // passes in every case, including the removed file.
        files.noteSyncFile();
        EXPECT_TRUE(files.maySave(reason)) << example.name << ": after a save or reset the file on disk is this editor's";
    }

    // A sync file that was missing at the start and is still missing may be made.
    std::filesystem::remove("data/demosynch.dat");
    // With no sync file at open, saving may create one. A file that appears later from elsewhere
    // makes maySave refuse.
    Sync_EditorFiles fresh(SYNC, "editor", 101);
    fresh.open();
    std::string reason;
    EXPECT_TRUE(fresh.maySave(reason)) << reason;
    writeSync("B", 3);
    EXPECT_FALSE(fresh.maySave(reason)) << "one made by another program meanwhile is not replaced";
}

// Names carry the snapshot number, the time and the process id given to the constructor. Two
// editors with the same number in the same second still differ.
TEST_F(EditorFiles, SnapshotNamesDifferBetweenProcesses)
{
    const Sync_EditorFiles first(SYNC, "editor", 101);
    const Sync_EditorFiles second(SYNC, "editor", 202);
    EXPECT_EQ(first.snapshotName(3, at(7)), "editor\\--3--2026-03-05!09-08-07--101.dat");
    EXPECT_NE(first.snapshotName(3, at(7)), second.snapshotName(3, at(7))) << "same number, same second";
    EXPECT_NE(first.snapshotName(3, at(7)), first.snapshotName(4, at(7)));
}

TEST_F(EditorFiles, RecoveryFilesAreNewNamedByTimeAndProcessAndReadBack)
{
    Sync_ControllerList edited;
    edited.findOrCreate("A")->addKey(1, 0.25f);
    edited.findOrCreate("A")->addKey(4, 0.75f);
    edited.findOrCreate("C")->addKey(2, 1.0f);
    const Sync_EditorFiles files(SYNC, "editor", 101);
    EXPECT_TRUE(files.recoveryFiles().empty());

    const std::string name = files.writeRecovery(edited, at(7));
    EXPECT_EQ(name, "editor\\recovery--2026-03-05!09-08-07--101.dat");
    // The same second would give the same name, so "-2" is added before ".dat" instead of
    // overwriting the first file.
    const std::string again = files.writeRecovery(edited, at(7));
    EXPECT_EQ(again, "editor\\recovery--2026-03-05!09-08-07--101-2.dat") << "an existing file is never replaced";
    const std::string other = Sync_EditorFiles(SYNC, "editor", 202).writeRecovery(edited, at(6));
    // The expected order follows plain name order. The second-6 file comes first, and the "-2"
    // file comes before the plain one, as '-' sorts before '.'.
    EXPECT_EQ(files.recoveryFiles(), (std::vector<std::string>{other, again, name})) << "oldest first";

    Sync_ControllerList read;
    // The recovery file reads back as an ordinary sync file, with controllers in insertion order:
    // A, then C.
    ASSERT_TRUE(read.loadFile(name.c_str()));
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.nameAt(1), "C");
    const Sync_Controller* a = read.findOrCreate("A");
    ASSERT_EQ(a->keyCount(), 2);
    EXPECT_EQ(a->keyTime(1), 4.0f);
    EXPECT_EQ(a->keyValue(1), 0.75f);
    Sync_ControllerList untouched;
    ASSERT_TRUE(untouched.loadFile(SYNC));
    EXPECT_EQ(untouched.findOrCreate("A")->keyValue(0), 0.5f) << "the sync file is never touched";
}

TEST_F(EditorFiles, RecoveryGoesToTheTemporaryFolderWhenTheFolderCannotTakeIt)
{
    TraceCapture quiet;  // the failed write's WARNING
    std::filesystem::remove_all("editor");
    Sync_ControllerList edited;
    edited.findOrCreate("A")->addKey(3, 0.5f);
    // With the editor folder gone, the write falls back to TMPDIR and returns a full path with
    // forward slashes.
    const std::string name = Sync_EditorFiles(SYNC, "editor", 101).writeRecovery(edited, at(7));
    EXPECT_EQ(name, folder + "/temporary/recovery--2026-03-05!09-08-07--101.dat");
    Sync_ControllerList read;
    EXPECT_TRUE(read.loadFile(name.c_str()));
    EXPECT_EQ(read.findOrCreate("A")->keyTime(0), 3.0f);
}

}  // namespace
}  // namespace tavoTest
