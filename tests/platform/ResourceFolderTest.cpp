// Where the show's resources folder is found: in the start folder, beside the program, or above
// the program's folder, in that order; every folder looked at is named for the message.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>  // access

#include "platform/Files.h"

namespace {

using namespace tavoFramework;
namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    std::vector<const char*> existing;  // folders made under the fixture's root
    const char* file;                   // a plain file made under the root; "" for none
    const char* current;                // the start folder, under the root
    const char* program;                // the program's folder, under the root; "" for unknown
    const char* found;                  // under the root; "" for none
    // tried lists every candidate in the order it was examined, up to and including the one found.
    std::vector<const char*> tried;     // under the root
};

// The candidates are, in order, start/resources, the program folder's resources and the resources
// in the program folder's parent, and the search stops at the first existing folder; when start
// and program are the same folder its resources are tried once, and with no program folder only
// the start folder is tried.
const FolderCase folderCases[] = {
    {"start folder first", {"start/resources", "app/build/resources", "app/resources"}, "", "start", "app/build",
     "start/resources", {"start/resources"}},
    {"beside the program", {"start", "app/build/resources", "app/resources"}, "", "start", "app/build",
     "app/build/resources", {"start/resources", "app/build/resources"}},
    {"above the build folder", {"start", "app/build", "app/resources"}, "", "start", "app/build", "app/resources",
     {"start/resources", "app/build/resources", "app/resources"}},
    {"nowhere", {"start", "app/build"}, "", "start", "app/build", "",
     {"start/resources", "app/build/resources", "app/resources"}},
    {"a file is not a folder", {"start", "app/build"}, "app/resources", "start", "app/build", "",
     {"start/resources", "app/build/resources", "app/resources"}},
    {"started beside the program", {"app/build", "app/resources"}, "", "app/build", "app/build", "app/resources",
     {"app/build/resources", "app/resources"}},
    {"program folder unknown", {"start", "app/resources"}, "", "start", "", "", {"start/resources"}},
};

// gtest uses this to print a case by its name in failure messages and test listings instead of
// dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each case gets its own new folder under /tmp, removed in TearDown, so no case sees another's
// folders.
class ResourceFolder : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavo-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    // An empty name stays empty rather than becoming the root, so an empty string still means
    // unknown or none in both the call and the expectation.
    std::string under(const char* name) const { return *name ? (root / name).string() : std::string(); }
    fs::path root;
};

TEST_P(ResourceFolder, FirstExistingFolderInOrder)
{
    const FolderCase& c = GetParam();
    for (const char* folder : c.existing)
        fs::create_directories(root / folder);
    // The plain file takes a candidate's name, to show that a file there is passed over.
    if (*c.file) {
        std::FILE* file = std::fopen((root / c.file).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    const platform::ResourceSearch search = platform::findResourceFolder(under(c.current), under(c.program));
    EXPECT_EQ(search.folder, under(c.found));
    std::vector<std::string> tried;
    for (const char* folder : c.tried)
        tried.push_back(under(folder));
    EXPECT_EQ(search.tried, tried);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the case name becomes an underscore: start folder first becomes start_folder_first.
INSTANTIATE_TEST_SUITE_P(Cases, ResourceFolder, testing::ValuesIn(folderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A folder named by the user is entered, or refused with one line saying what is wrong with it.
// After the folders of the checkout, the installed ones: the first that exists is taken, and the
// search says it is installed (never to be written); a checkout's folder still comes first.
TEST(ResourceFolder, InstalledFoldersComeAfterTheCheckouts)
{
    char pattern[] = "/tmp/tavo-installed-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "start");
    fs::create_directories(root / "usr/bin");
    // Only the last of the three installed folders exists at first, and it is given with a
    // trailing slash, which the expected result drops.
    fs::create_directories(root / "data2/tavoFramework");
    const std::vector<std::string> installed{(root / "usr/share/tavoFramework").string(), (root / "data1/tavoFramework").string(),
                                             (root / "data2/tavoFramework/").string()};

    platform::ResourceSearch search = platform::findResourceFolder((root / "start").string(), (root / "usr/bin").string(), installed);
    EXPECT_EQ(search.folder, (root / "data2/tavoFramework").string());
    EXPECT_TRUE(search.installed);
    // Six were tried: the three checkout candidates start/resources, usr/bin/resources and
    // usr/resources, then the three installed folders in the given order.
    EXPECT_EQ(search.tried.size(), 6u);

    // Creating the first installed folder makes it win over data2, because installed folders are
    // taken in list order.
    fs::create_directories(root / "usr/share/tavoFramework");
    search = platform::findResourceFolder((root / "start").string(), (root / "usr/bin").string(), installed);
    EXPECT_EQ(search.folder, (root / "usr/share/tavoFramework").string());

    // A checkout folder beats every installed one, and the search then no longer reports the
    // result as installed.
    fs::create_directories(root / "start/resources");
    search = platform::findResourceFolder((root / "start").string(), (root / "usr/bin").string(), installed);
    EXPECT_EQ(search.folder, (root / "start/resources").string());
    EXPECT_FALSE(search.installed);
    fs::remove_all(root);
}

// The installed folders: the installation's own share folder beside bin, then the data folders of
// $XDG_DATA_DIRS (relative entries left out; the default when unset); the user's XDG folders.
TEST(ResourceFolder, InstalledAndUserFoldersFollowTheXdgRules)
{
    // The value is copied before setenv changes the environment, which may invalidate the pointer
    // getenv returned.
    const char* savedDirs = std::getenv("XDG_DATA_DIRS");
    const std::string saved = savedDirs ? savedDirs : "";
    // The relative entry and the empty one between two colons are left out, and the trailing slash
    // does not appear in the result.
    setenv("XDG_DATA_DIRS", "/opt/a/share:relative/share::/opt/b/share/", 1);
    std::vector<std::string> folders = platform::installedResourceFolders("/opt/tavo/bin");
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders.front(), "/opt/tavo/share/tavoFramework");
    // The data folders are checked from the end of the list, so any entries between the
    // installation's own folder and them do not break the test.
    EXPECT_EQ(folders[folders.size() - 2], "/opt/a/share/tavoFramework");
    EXPECT_EQ(folders.back(), "/opt/b/share/tavoFramework");
    unsetenv("XDG_DATA_DIRS");
    // With XDG_DATA_DIRS unset, the list is expected to end with the default data folders,
    // /usr/local/share and then /usr/share, each with tavoFramework appended.
    folders = platform::installedResourceFolders("");
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[folders.size() - 2], "/usr/local/share/tavoFramework");
    EXPECT_EQ(folders.back(), "/usr/share/tavoFramework");
    if (savedDirs)
        setenv("XDG_DATA_DIRS", saved.c_str(), 1);

    // Only absolute XDG values are used: relative or empty ones fall back to the folders under
    // HOME, and with HOME unset both results are empty.
    const struct {
        const char *dataHome, *stateHome, *home;
        const char *data, *state;
    } cases[] = {
        {"/x/data", "/x/state", "/home/u", "/x/data/tavoFramework", "/x/state/tavoFramework"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/tavoFramework", "/home/u/.local/state/tavoFramework"},
        {"relative", "", "/home/u", "/home/u/.local/share/tavoFramework", "/home/u/.local/state/tavoFramework"},
        {nullptr, nullptr, nullptr, "", ""},
    };
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // A null value unsets the variable, so a case can test unset as distinct from empty.
        const auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
        set("XDG_DATA_HOME", c.dataHome);
        set("XDG_STATE_HOME", c.stateHome);
        set("HOME", c.home);
        EXPECT_EQ(platform::userDataFolder(), c.data);
        EXPECT_EQ(platform::userStateFolder(), c.state);
    }
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(ResourceFolder, NamedFolderIsEnteredOrRefused)
{
    char pattern[] = "/tmp/tavo-named-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "data");
    fs::create_directories(root / "locked");
    std::fclose(std::fopen((root / "file").c_str(), "w"));
    fs::permissions(root / "locked", fs::perms::none);
    const fs::path start = fs::current_path();

    const struct {
        const char* name;
        const char* error;  // after the folder's full name; "" when it is entered
    } cases[] = {
        {"data", ""},
        {"none", " does not exist"},
        {"file/data", " does not exist"},
        {"file", " is not a folder"},
        {"locked", ": Permission denied"},
    };
    for (const auto& c : cases) {
        const std::string folder = (root / c.name).string();
        // A user whom permissions do not bind can still search the locked folder, so that case is
        // skipped rather than failed.
        if (std::string(c.name) == "locked" && access(folder.c_str(), X_OK) == 0) {
            std::printf("Skipped %s: this user enters a folder without permissions\n", c.name);
            continue;
        }
        std::string error;
        // On success the process's current folder changes; it is read and then reset to start
        // before any check, so a failing case does not leave later ones running in another folder.
        const bool entered = platform::enterResourceFolder(folder, error);
        const std::string now = fs::current_path().string();
        fs::current_path(start);
        if (!*c.error) {
            EXPECT_TRUE(entered) << error;
            EXPECT_EQ(now, folder);
            continue;
        }
        EXPECT_FALSE(entered) << c.name;
        EXPECT_EQ(now, start.string()) << c.name;
        // Expected errors that begin with a colon are failures to enter and take the cannot enter
        // prefix; the others describe the folder itself and take the resources folder prefix.
        const std::string prefix = *c.error == ':' ? "cannot enter the resources folder " : "the resources folder ";
        EXPECT_EQ(error, prefix + folder + c.error);
    }
    // Permissions are restored first so that remove_all can read the locked folder's entries.
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::remove_all(root);
}

TEST(ResourceFolder, ProgramFolderIsThisTestsFolder)
{
    // The folder is expected to hold the running test binary, test_platform, and not merely be the
    // folder the test was started from.
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "test_platform")) << folder;
}

}  // namespace
