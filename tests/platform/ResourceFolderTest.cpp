// Where the show's resources folder is found: in the start folder, beside the program, or above
// the program's folder, in that order; every folder looked at is named for the message.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(ResourceFolder, ProgramFolderIsThisTestsFolder)
{
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "test_platform")) << folder;
}

}  // namespace
