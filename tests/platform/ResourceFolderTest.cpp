// Where the show's resources folder is found: in the start folder, beside the program, or above
// the program's folder, in that order; every folder looked at is named for the message.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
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
    std::vector<const char*> tried;     // under the root
};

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

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResourceFolder : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavo-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    std::string under(const char* name) const { return *name ? (root / name).string() : std::string(); }
    fs::path root;
};

TEST_P(ResourceFolder, FirstExistingFolderInOrder)
{
    const FolderCase& c = GetParam();
    for (const char* folder : c.existing)
        fs::create_directories(root / folder);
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

INSTANTIATE_TEST_SUITE_P(Cases, ResourceFolder, testing::ValuesIn(folderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A folder named by the user is entered, or refused with one line saying what is wrong with it.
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
        if (std::string(c.name) == "locked" && access(folder.c_str(), X_OK) == 0) {
            std::printf("Skipped %s: this user enters a folder without permissions\n", c.name);
            continue;
        }
        std::string error;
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
        const std::string prefix = *c.error == ':' ? "cannot enter the resources folder " : "the resources folder ";
        EXPECT_EQ(error, prefix + folder + c.error);
    }
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::remove_all(root);
}

TEST(ResourceFolder, ProgramFolderIsThisTestsFolder)
{
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "test_platform")) << folder;
}

}  // namespace
