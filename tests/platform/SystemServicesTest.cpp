// Time, files and the working directory of the platform layer, with names in the system's own
// style.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>  // mkdir
#include <unistd.h>    // access

#include "platform/Files.h"
#include "platform/Time.h"

namespace {

using namespace tavoFramework;

// A fresh folder as the working directory for one test; the previous one comes back afterwards.
class InTemporaryFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved first so TearDown can put the process back; the working directory is shared by
        // every test in the process.
        previous = platform::workingDirectory();
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array,
        // and folder copies the created path from it.
        char pattern[] = "/tmp/tavo-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
    }
    void TearDown() override
    {
        // The previous directory is restored before the folder is removed, so the process is never
        // left inside a deleted directory.
        platform::setWorkingDirectory(previous.c_str());
        std::filesystem::remove_all(folder);
    }
    std::string previous, folder;
};

TEST_F(InTemporaryFolder, WorkingDirectoryFollowsSystemStyleNames)
{
    ASSERT_EQ(mkdir("resources", 0755), 0);
    ASSERT_EQ(mkdir("resources/data", 0755), 0);
    // A leading .\, backslashes and a trailing separator are all accepted; the reported directory
    // is absolute, with forward slashes and no trailing slash.
    EXPECT_TRUE(platform::setWorkingDirectory(".\\resources\\"));
    EXPECT_EQ(platform::workingDirectory(), folder + "/resources");
    // A bare name resolves against the directory just set, not against the test folder.
    EXPECT_TRUE(platform::setWorkingDirectory("data"));
    EXPECT_EQ(platform::workingDirectory(), folder + "/resources/data");
    EXPECT_FALSE(platform::setWorkingDirectory("missing\\folder")) << "a failed change says so";
    EXPECT_EQ(platform::workingDirectory(), folder + "/resources/data") << "and stays where it was";
}

TEST_F(InTemporaryFolder, FilesOpenAndDeleteBySystemStyleNames)
{
    ASSERT_EQ(mkdir("editor", 0755), 0);
    std::FILE* file = platform::openFile("editor\\snapshot.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("keys", file);
    std::fclose(file);
    EXPECT_EQ(access("editor/snapshot.dat", F_OK), 0);

    file = platform::openFile("editor//snapshot.dat", "rb");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    // fputs wrote no terminator, so asking for 8 bytes yields only the 4 of "keys"; the zeroed
    // array keeps text terminated for the string compare.
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "keys");
    std::fclose(file);

    EXPECT_TRUE(platform::deleteFile("editor\\snapshot.dat"));
    EXPECT_NE(access("editor/snapshot.dat", F_OK), 0);
    EXPECT_FALSE(platform::deleteFile("editor\\snapshot.dat")) << "nothing left to delete";
    EXPECT_EQ(platform::openFile("editor\\snapshot.dat", "rb"), nullptr);
}

TEST(SystemTime, UtcAgreesWithTheSystemClock)
{
    // Two whole-second readings around the call let the converted time be checked without knowing
    // how long the call takes.
    const std::time_t before = std::time(nullptr);
    const platform::SystemTime now = platform::systemTimeUtc();
    const std::time_t after = std::time(nullptr);

    std::tm fields{};
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // timegm also fills tm_wday from the other fields, which the dayOfWeek check below compares
    // against.
    const std::time_t seconds = timegm(&fields);  // UTC fields back to seconds since 1970
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(now.dayOfWeek, fields.tm_wday) << "Sunday is 0";
    EXPECT_GE(now.milliseconds, 0);
    EXPECT_LE(now.milliseconds, 999);
}

TEST(PerformanceCounter, CountsSleptTimeAtItsFrequency)
{
    const std::int64_t frequency = platform::performanceFrequency();
    ASSERT_GT(frequency, 0);
    const std::int64_t start = platform::performanceCounter();
    platform::sleepMs(30);
    const std::int64_t end = platform::performanceCounter();
    // The counter runs at frequency ticks per second, so 30 ms is frequency * 30 / 1000 ticks; at
    // 10,000,000 Hz that is 300,000. Multiplying first keeps a low frequency from truncating the
    // bound to zero.
    EXPECT_GE(end - start, frequency * 30 / 1000) << "slept at least 30 ms";
}

}  // namespace
