// The lock file that keeps two editors apart, and the stamp that tells whether a file changed:
// in a fresh folder, with a second process where the lock must hold across processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>     // mkfifo
#include <sys/stat.h>  // chmod, mkfifo
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, pipe, getpid

#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"

namespace {

using namespace tavoFramework;
using platform::FileLock;

// Each test runs in its own fresh folder holding an empty data folder; afterwards the working
// directory goes back and the folder is deleted.
class InFolder : public testing::Test {
protected:
    void SetUp() override
    {
        previous = platform::workingDirectory();
        char pattern[] = "/tmp/tavo-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
        std::filesystem::create_directory("data");
    }
    void TearDown() override
    {
        platform::setWorkingDirectory(previous.c_str());
        // One test leaves data readable but not writable, and without restoring write permission
        // remove_all could not delete the entries inside it.
        std::filesystem::permissions(folder + "/data", std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }
    static std::string contentOf(const char* path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string previous, folder;
};

TEST_F(InFolder, OneHolderAtATimeWithinAProcess)
{
    FileLock first;
    ASSERT_EQ(first.acquire("data\\demosynch.dat.lock"), FileLock::Result::Taken);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(contentOf("data/demosynch.dat.lock"), std::to_string(getpid()) + "\n") << "the holder's process id";

    FileLock second;
    // The backslash and doubled-slash names both refer to data/demosynch.dat.lock, so the two
    // FileLock objects compete for one file.
    EXPECT_EQ(second.acquire("data//demosynch.dat.lock"), FileLock::Result::HeldByOther);
    EXPECT_FALSE(second.held());
    // The lock is refused even within one process, and holder then reports this process's own id.
    EXPECT_EQ(second.holder(), getpid());

    first.release();
    // Release deletes the file, which is what lets the second object take it.
    EXPECT_FALSE(std::filesystem::exists("data/demosynch.dat.lock")) << "the lock file goes with the lock";
    EXPECT_EQ(second.acquire("data\\demosynch.dat.lock"), FileLock::Result::Taken) << "free again";
}

TEST_F(InFolder, AnotherProcessHoldsTheLockUntilItEnds)
{
    int ready[2];  // child to parent: the lock was taken ('y') or not
    int done[2];   // parent to child: end now
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The two pipes order the steps: the parent tries the lock only after the child reports, and
    // the child ends only after the parent has tried.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the lock until the parent says so, then ends without releasing it.
        FileLock lock;
        const char taken = lock.acquire("data\\demosynch.dat.lock") == FileLock::Result::Taken ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        char ignored;
        (void)!read(done[0], &ignored, 1);
        // _exit ends the child without running destructors or the test framework's exit handlers,
        // so FileLock never releases the lock itself.
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');

    FileLock mine;
    EXPECT_EQ(mine.acquire("data\\demosynch.dat.lock"), FileLock::Result::HeldByOther);
    EXPECT_EQ(mine.holder(), child) << "the holder is named";

    ASSERT_EQ(write(done[1], "x", 1), 1);  // the child reads it and ends
    for (const int end : {ready[0], ready[1], done[0], done[1]})
        close(end);
    int status = 0;
    // Waiting makes sure the child has ended before the lock is tried again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.acquire("data\\demosynch.dat.lock"), FileLock::Result::Taken)
        << "a process that ends without releasing leaves no lock behind";
    EXPECT_EQ(contentOf("data/demosynch.dat.lock"), std::to_string(getpid()) + "\n") << "the new holder's id";
}

TEST_F(InFolder, LockFileThatCannotBeMadeFails)
{
    FileLock lock;
    // The folder missing does not exist, so the lock file cannot be created; the failure text
    // gives the slash form of the name followed by the system's error message.
    EXPECT_EQ(lock.acquire("missing\\demosynch.dat.lock"), FileLock::Result::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failure(), "cannot open missing/demosynch.dat.lock: No such file or directory");
    // Permission bits do not stop the superuser, so the second half is skipped when running as
    // root.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes in any folder";
    // With read and search but no write permission, data can be entered and listed but no file can
    // be created in it.
    std::filesystem::permissions("data", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(lock.acquire("data\\demosynch.dat.lock"), FileLock::Result::Failed);
    EXPECT_EQ(lock.failure(), "cannot open data/demosynch.dat.lock: Permission denied");
}

TEST_F(InFolder, StampsTellChangedFilesApart)
{
    // The ofstream truncates, so each call leaves exactly the given bytes.
    const auto write = [](const std::string& bytes) { std::ofstream("data/demosynch.dat", std::ios::binary) << bytes; };
    write("abcd");
    const platform::FileStamp original = platform::stampFile("data\\demosynch.dat");
    EXPECT_TRUE(original.exists);
    EXPECT_TRUE(original.regular);
    EXPECT_EQ(original.size, 4u);

    const struct {
        const char* name;
        std::string bytes;  // written before stamping; "-" removes the file
        bool same;
    } cases[] = {
        {"rewritten with the same bytes", "abcd", true},
        {"same size, other bytes", "abce", false},
        {"longer", "abcde", false},
        {"empty", "", false},
        {"removed", "-", false},
        {"back as it was", "abcd", true},
    };
    // Every case compares with the stamp of the first abcd, not with the previous case, so back as
    // it was must match again after the removal.
    for (const auto& change : cases) {
        if (change.bytes == "-")
            std::filesystem::remove("data/demosynch.dat");
        else
            write(change.bytes);
        EXPECT_EQ(platform::stampFile("data\\demosynch.dat") == original, change.same) << change.name;
    }

    std::filesystem::remove("data/demosynch.dat");
    ASSERT_EQ(mkfifo("data/demosynch.dat", 0644), 0);
    // A FIFO with no writer blocks any open for reading, yet the stamp must still come back,
    // marked existing but not regular.
    const platform::FileStamp fifo = platform::stampFile("data\\demosynch.dat");  // must not block
    EXPECT_TRUE(fifo.exists);
    EXPECT_FALSE(fifo.regular);
    EXPECT_FALSE(platform::stampFile("data\\missing.dat").exists);
}

TEST_F(InFolder, FolderEntriesAndProcessId)
{
    std::ofstream("data/a.dat") << "a";
    std::ofstream("data/b.dat") << "b";
    std::vector<std::string> names = platform::folderEntries("data\\");
    // The order of entries is not fixed, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "b.dat"}));
    EXPECT_TRUE(platform::folderEntries("missing").empty());
    EXPECT_EQ(platform::processId(), getpid());
}

}  // namespace
