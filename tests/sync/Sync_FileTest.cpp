// The sync file: its exact bytes, reading back what was written, and damaged or unwritable files.
#include "sync/Sync_ControllerList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Trace.h"

namespace tavoFramework {
namespace {

using Bytes = std::vector<unsigned char>;

// The example file: "stagelight" with keys (0, 0) and (2, 1) joined by smoothstep / valval.
const Bytes stagelightFile = {
    0x01, 0x00, 0x00, 0x00,                                      // one controller
    0x0B, 0x00, 0x00, 0x00,                                      // eleven name bytes
    's', 't', 'a', 'g', 'e', 'l', 'i', 'g', 'h', 't', 0x00,      // the name and its NUL
    0x02, 0x00, 0x00, 0x00,                                      // two keys
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 0.0, 0.0
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F,              // 2.0, 1.0
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,              // curve 2, ends 1
};

// Stores the value little-endian, low byte first: each shift moves the next byte down and the cast
// keeps only its low 8 bits, so 11 becomes 0B 00 00 00, as in the name length of stagelightFile.
void appendU32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// Stores the float's bit pattern through appendU32, so 2.0f (bits 0x40000000) becomes 00 00 00 40
// and 1.0f (0x3F800000) becomes 00 00 80 3F, the bytes of the second key in stagelightFile.
void appendF32(Bytes& bytes, float value)
{
    std::uint32_t bits;
    // memcpy rather than a pointer cast keeps reading the float's bytes defined under the
    // language's aliasing rules.
    std::memcpy(&bits, &value, 4);
    appendU32(bytes, bits);
}

// The stored length counts the trailing NUL: "stagelight" (10 characters) stores 11, then the
// characters and a 0; the empty name stores length 1 and a single 0 byte.
void appendName(Bytes& bytes, const std::string& name)
{
    appendU32(bytes, static_cast<std::uint32_t>(name.size() + 1));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
}

// A folder of its own for each test, removed with everything in it.
class Sync_FileTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, and the three global Trace settings are saved so TearDown can
    // put them back, keeping one test's settings from reaching the next.
    void SetUp() override
    {
        char pattern[] = "/tmp/syncfile-XXXXXX";
        // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder name; a
        // fatal failure here stops the test body from running.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedMaxLevel = Trace::maxLevel;
        savedOutput = Trace::outputMode;
        savedQuit = Trace::quitLevel;
        Trace::maxLevel = INFO;
        // The tests below read the warnings from captured standard error and expect them to begin
        // with "WARNING (".
        Trace::outputMode = TRACE_DEBUGGER;
        Trace::quitLevel = -1;
    }

    // Settings are restored before the folder goes, and removeFolder runs even when the test
    // failed part-way.
    void TearDown() override
    {
        Trace::maxLevel = savedMaxLevel;
        Trace::outputMode = savedOutput;
        Trace::quitLevel = savedQuit;
        removeFolder(folder);
    }

    // Removes plain entries one level down, then the folder itself; return values are not checked.
    static void removeFolder(const std::string& path)
    {
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    unlink((path + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }

    // Every file a test touches is named through this, so all of them land in the test's own
    // folder.
    std::string path(const char* name) const { return folder + "/" + name; }

    // trunc replaces any earlier file of that name completely; an empty vector gives a zero-length
    // file.
    static void writeBytes(const std::string& file, const Bytes& bytes)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // istreambuf_iterator copies every byte, skipping no whitespace; a file that cannot be opened
    // yields an empty vector.
    static Bytes readBytes(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names come back in readdir order, unsorted, without "." and ".."; tests compare them against
    // one entry or sort them first.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }

    // Set by SetUp from mkdtemp; every path() result starts with it.
    std::string folder;
    std::uint32_t savedMaxLevel = 0;
    TraceOutput savedOutput = TRACE_NONE;
    std::int32_t savedQuit = -1;
};

// Controllers are matched by position, not by name, and floats are compared with ==, so 0.0 and
// -0.0 count as equal.
void expectSameControllers(const Sync_ControllerList& expected, const Sync_ControllerList& actual)
{
    // An ASSERT here returns only from this helper, not from the calling test, which is why
    // callers check HasFailure afterwards.
    ASSERT_EQ(actual.count(), expected.count());
    for (int i = 0; i < expected.count(); ++i) {
        const Sync_Controller& e = *expected.at(i);
        const Sync_Controller& a = *actual.at(i);
        EXPECT_EQ(a.name, e.name);
        ASSERT_EQ(a.keys.size(), e.keys.size()) << e.name;
        for (std::size_t k = 0; k < e.keys.size(); ++k) {
            EXPECT_EQ(a.keys[k].time, e.keys[k].time) << e.name << " key " << k;
            EXPECT_EQ(a.keys[k].value, e.keys[k].value) << e.name << " key " << k;
        }
        ASSERT_EQ(a.segments.size(), e.segments.size()) << e.name;
        for (std::size_t s = 0; s < e.segments.size(); ++s) {
            EXPECT_EQ(a.segments[s].curve, e.segments[s].curve) << e.name << " segment " << s;
            EXPECT_EQ(a.segments[s].ends, e.segments[s].ends) << e.name << " segment " << s;
        }
    }
}

// Checks both directions: saving the list gives exactly stagelightFile, and loading stagelightFile
// gives that list again.
TEST_F(Sync_FileTest, ExampleFileBothWays)
{
    Sync_ControllerList list;
    Sync_Controller* stagelight = list.findOrCreate("stagelight");
    stagelight->addKey(0.0f, 0.0f);
    stagelight->addKey(2.0f, 1.0f);
    // Two keys make one segment, at index 0; its curve is stored as 2 and its untouched ends as 1.
    stagelight->segment(0).curve = SYNC_SMOOTHSTEP;
    ASSERT_TRUE(list.saveFile(path("demosynch.dat").c_str()));
    EXPECT_EQ(readBytes(path("demosynch.dat")), stagelightFile);

    writeBytes(path("example.dat"), stagelightFile);
    Sync_ControllerList loaded;
    ASSERT_TRUE(loaded.loadFile(path("example.dat").c_str()));
    expectSameControllers(list, loaded);
}

// Covers a controller without keys, one with a single key, the empty name, the longest name and
// many segment settings.
TEST_F(Sync_FileTest, WriteThenReadReproducesTheList)
{
    Sync_ControllerList list;
    list.findOrCreate("Postprocessor: blur factor");  // no keys
    Sync_Controller* one = list.findOrCreate("one key");
    one->addKey(-1.5f, 0.25f);
    list.findOrCreate("");  // the empty name is a name too
    // 511 characters plus the NUL store a name length of 512; DamagedFilesChangeNothing expects
    // 513 to be refused.
    Sync_Controller* many = list.findOrCreate(std::string(511, 'x').c_str());
    for (int i = 0; i < 50; ++i)
        many->addKey(0.37f * static_cast<float>(i), std::fmod(0.13f * static_cast<float>(i), 1.0f));
    // Settings cycle through curves 1 to 4 and ends 1 to 7; for s = 5 that gives {2, 6}.
    for (int s = 0; s < many->segmentCount(); ++s)
        many->segment(s) = Sync_Segment{1 + s % 4, 1 + s % 7};

    ASSERT_TRUE(list.saveFile(path("list.dat").c_str()));
    const Bytes bytes = readBytes(path("list.dat"));
    // 4 + (4 + 27 + 4) + (4 + 8 + 4 + 8) + (4 + 1 + 4) + (4 + 512 + 4 + 8 + 49 * 16)
    EXPECT_EQ(bytes.size(), 4u + 35u + 24u + 9u + 1312u);

    Sync_ControllerList loaded;
    ASSERT_TRUE(loaded.loadFile(path("list.dat").c_str()));
    expectSameControllers(list, loaded);
}

// Random editing as the editor does it (keys added on the curve, at a key's time, moved onto or
// between neighbours, deleted, re-valued; interpolation modes chosen), with a save and a load into
// an empty list after every few edits: what loads is what was saved, key for key and segment for
// segment. Key times come from a coarse grid so that edits often meet a key's time exactly.
TEST_F(Sync_FileTest, EditedListsLoadBackAsTheyWereSaved)
{
    // Each seed runs its own reproducible edit sequence on a fresh list.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        // Gives an int in 0 to n-1 by taking the generator's output modulo n.
        auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // below(48) - 8 runs from -8 to 39, so times go from -2.0 to 9.75 in steps of 0.25, all
        // exactly representable, so equal times compare equal.
        auto gridTime = [&below] { return 0.25f * static_cast<float>(below(48) - 8); };
        Sync_ControllerList list;
        for (int edit = 1; edit <= 300; ++edit) {
            // Edits spread over four controllers, each created the first time its name is drawn.
            Sync_Controller* c = list.findOrCreate(("controller " + std::to_string(below(4))).c_str());
            const int keyCount = c->keyCount();
            const int key = keyCount > 0 ? below(keyCount) : 0;
            // Random adds (cases 0 and 1) come twice as often as each other edit; the default
            // branch takes only 6.
            switch (below(7)) {
            case 0:
            case 1: c->addKey(gridTime(), static_cast<float>(below(101)) / 100.0f); break;
            case 2: c->addKey(c->keyTime(key), 0.5f); break;  // exactly on a key (or on 0 without keys)
            case 3: c->deleteKey(key); break;
            // The key moves either to a random grid time or exactly onto the time of the key after
            // or before it.
            case 4: c->moveKey(key, below(2) ? gridTime() : c->keyTime(key + (below(2) ? 1 : -1))); break;
            case 5: c->setKeyValue(key, static_cast<float>(below(141) - 20) / 100.0f); break;
            default:
                // A controller with fewer than two keys has no segments, so there is nothing to
                // set.
                if (c->segmentCount() > 0)
                    c->segment(below(c->segmentCount())) = Sync_Segment{1 + below(4), 1 + below(7)};
                break;
            }
            // Only every 25th edit is checked, twelve checks per seed.
            if (edit % 25 != 0)
                continue;
            // Adds the seed and edit number to any failure reported below, so a failure can be
            // replayed.
            SCOPED_TRACE("seed " + std::to_string(seed) + ", edit " + std::to_string(edit));
            ASSERT_TRUE(list.saveFile(path("edited.dat").c_str()));
            Sync_ControllerList loaded;
            ASSERT_TRUE(loaded.loadFile(path("edited.dat").c_str()));
            expectSameControllers(list, loaded);
            // Stops at the first failing check rather than repeating failures over the remaining
            // edits and seeds.
            if (HasFailure())
                return;
        }
    }
}

// Whatever a stored file holds (repeated or descending key times, negative zero, settings of 0 or
// out of range), the list it loads into saves, and that save loads back the same.
TEST_F(Sync_FileTest, EveryLoadedListSavesAndLoadsBackTheSame)
{
    // One fixed seed, so the same 60 files are built on every run.
    std::mt19937 random(99);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round) {
        Bytes file;
        // Up to three controllers; 0 gives a file that holds only a zero count.
        const int controllers = below(4);
        appendU32(file, static_cast<std::uint32_t>(controllers));
        for (int c = 0; c < controllers; ++c) {
            // Names come from c0 to c2, so a file may name the same controller twice.
            appendName(file, "c" + std::to_string(below(3)));  // a name may repeat
            const int keys = below(8);
            appendU32(file, static_cast<std::uint32_t>(keys));
            for (int k = 0; k < keys; ++k) {
                // One time in six is -0.0, the rest are -1.0 to 2.5 in steps of 0.5; times are not
                // sorted, so they repeat and fall.
                appendF32(file, below(6) == 0 ? -0.0f : 0.5f * static_cast<float>(below(8) - 2));
                appendF32(file, static_cast<float>(below(11)) / 10.0f);
                // As in the saved format, only keys after the first carry a curve and an ends
                // field.
                if (k > 0) {
                    // below(10) - 1 runs from -1 to 8; -1 wraps to 0xFFFFFFFF, so stored settings
                    // include 0 and values out of range.
                    appendU32(file, static_cast<std::uint32_t>(below(10) - 1));
                    appendU32(file, static_cast<std::uint32_t>(below(10) - 1));
                }
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        writeBytes(path("stored.dat"), file);
        Sync_ControllerList list;
        // The test expects every such file to load and the loaded list to be accepted by saveFile;
        // it then compares the list with its reload, not with the stored bytes.
        ASSERT_TRUE(list.loadFile(path("stored.dat").c_str()));
        ASSERT_TRUE(list.saveFile(path("saved.dat").c_str()));
        Sync_ControllerList loaded;
        ASSERT_TRUE(loaded.loadFile(path("saved.dat").c_str()));
        expectSameControllers(list, loaded);
        if (HasFailure())
            return;
    }
}

TEST_F(Sync_FileTest, ReadingIntoAFilledList)
{
    Bytes file;
    // Two controllers: "stagelight" with three keys and "empty" with none.
    appendU32(file, 2);
    appendName(file, "stagelight");
    appendU32(file, 3);
    appendF32(file, 0.0f), appendF32(file, 0.5f);
    // Both settings stored as 0; the checks below expect them to load as SYNC_LINEAR and
    // SYNC_VALVAL.
    appendF32(file, 1.0f), appendF32(file, 0.6f), appendU32(file, 0), appendU32(file, 0);  // defaults
    // Stored 3 and 5; the checks below expect SYNC_EXPONENTIAL and SYNC_ONEVAL.
    appendF32(file, 2.0f), appendF32(file, 0.7f), appendU32(file, 3), appendU32(file, 5);
    appendName(file, "empty");
    appendU32(file, 0);
    writeBytes(path("filled.dat"), file);

    Sync_ControllerList list;
    // A controller the file does not name, to show a load leaves it alone.
    Sync_Controller* kept = list.findOrCreate("not in the file");
    kept->addKey(4.0f, 0.4f);
    Sync_Controller* stagelight = list.findOrCreate("stagelight");
    // Six keys, more than the file holds, so keeping any old key would show in the count.
    for (int i = 0; i < 6; ++i)
        stagelight->addKey(10.0f + static_cast<float>(i), 1.0f);
    // Set before the load to show that the load does not touch them.
    stagelight->currentKey = 4;
    stagelight->changed = true;
    Sync_Controller* empty = list.findOrCreate("empty");
    empty->addKey(1.0f, 1.0f);
    // The check below expects this to be 0 once the load leaves "empty" without keys.
    empty->value = 0.9f;

    ASSERT_TRUE(list.loadFile(path("filled.dat").c_str()));
    // Three: "not in the file", "stagelight" and "empty"; both stored names exist already, so none
    // is added.
    ASSERT_EQ(list.count(), 3) << "stored names select the controllers already there";
    // The same pointer comes back, so pointers held before a load stay valid for named
    // controllers.
    EXPECT_EQ(list.findOrCreate("stagelight"), stagelight) << "controllers are replaced in place";
    EXPECT_EQ(kept->keyCount(), 1) << "a controller the file does not name keeps its keys";
    ASSERT_EQ(stagelight->keyCount(), 3);
    EXPECT_EQ(stagelight->keys[2].value, 0.7f);
    EXPECT_EQ(stagelight->segment(0).curve, SYNC_LINEAR) << "a stored 0 loads as the default";
    EXPECT_EQ(stagelight->segment(0).ends, SYNC_VALVAL);
    EXPECT_EQ(stagelight->segment(1).curve, SYNC_EXPONENTIAL);
    EXPECT_EQ(stagelight->segment(1).ends, SYNC_ONEVAL);
    EXPECT_EQ(stagelight->currentKey, 4) << "evaluation state is left as it was";
    EXPECT_TRUE(stagelight->changed);
    EXPECT_EQ(empty->keyCount(), 0);
    EXPECT_EQ(empty->value, 0.0f);
}

// Three stored keys, two at time 0; the load is expected to keep one of them and the key at time
// 1.
TEST_F(Sync_FileTest, RepeatedKeyTimeIsDroppedAndSegmentsApplyByPosition)
{
    Bytes file;
    appendU32(file, 1);
    appendName(file, "repeat");
    appendU32(file, 3);
    appendF32(file, 0.0f), appendF32(file, 0.1f);
    // This key's fields are stored segment 0, the next key's fields stored segment 1.
    appendF32(file, 0.0f), appendF32(file, 0.2f), appendU32(file, 2), appendU32(file, 3);  // same time: dropped
    appendF32(file, 1.0f), appendF32(file, 0.3f), appendU32(file, 4), appendU32(file, 6);
    writeBytes(path("repeat.dat"), file);

    Sync_ControllerList list;
    ASSERT_TRUE(list.loadFile(path("repeat.dat").c_str()));
    const Sync_Controller& c = *list.at(0);
    ASSERT_EQ(c.keyCount(), 2);
    // keys[1] is the key at time 1.0, so the key at time 0 with value 0.2 is the one dropped.
    EXPECT_EQ(c.keys[1].value, 0.3f);
    // Settings apply by stored position: after the dropped key, neither stored segment (at 0 and 1)
    // meets a segment made at that position, so the one interval keeps the defaults.
    EXPECT_EQ(c.segment(0).curve, SYNC_LINEAR);
    EXPECT_EQ(c.segment(0).ends, SYNC_VALVAL);
}

TEST_F(Sync_FileTest, EmptyAndMissingFiles)
{
    // A zero-length file, which the damaged-file test leaves out of its cuts.
    writeBytes(path("empty.dat"), {});
    Sync_ControllerList list;
    list.findOrCreate("stagelight")->addKey(1.0f, 1.0f);
    // One capture covers both loads, so any output from either shows in the check below.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(list.loadFile(path("empty.dat").c_str())) << "an empty file loads nothing";
    // loadFile returns a platform::LoadResult; a missing file is told apart by its outcome.
    EXPECT_EQ(list.loadFile(path("absent.dat").c_str()).outcome, platform::LoadResult::Missing) << "a missing file";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "neither is an error";
    // Neither load changes the list filled before them.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->keyCount(), 1);
}

// Two controllers: "a" with two keys and "bc" with one; 67 bytes.
Bytes smallValidFile()
{
    // The first key of each controller has no segment fields, as the reader expects.
    Bytes file;
    appendU32(file, 2);
    appendName(file, "a");
    appendU32(file, 2);
    appendF32(file, 0.0f), appendF32(file, 0.5f);
    appendF32(file, 1.0f), appendF32(file, 1.0f), appendU32(file, 2), appendU32(file, 2);
    appendName(file, "bc");
    appendU32(file, 1);
    appendF32(file, 3.0f), appendF32(file, 0.25f);
    return file;
}

// Every damaged file must be refused with an error starting "is damaged (", leave the list exactly
// as it was, and trace one warning line that names the file.
TEST_F(Sync_FileTest, DamagedFilesChangeNothing)
{
    struct Damage {
        std::string what;
        Bytes bytes;
    };
    std::vector<Damage> damages;
    const Bytes valid = smallValidFile();
    // Every proper prefix of a valid file, from one byte up; length 0 is not included, since an
    // empty file loads nothing.
    for (std::size_t length = 1; length < valid.size(); ++length)
        damages.push_back({"cut after " + std::to_string(length) + " bytes", Bytes(valid.begin(), valid.begin() + length)});
    {
        Bytes b;
        // The name bytes and NUL match the stated 513, so only the length is out of range.
        appendU32(b, 1), appendU32(b, 513);
        b.insert(b.end(), 512, 'n'), b.push_back(0), appendU32(b, 0);
        damages.push_back({"name length 513", b});
    }
    {
        Bytes b;
        // A length of 0 leaves no room even for the NUL.
        appendU32(b, 1), appendU32(b, 0), appendU32(b, 0);
        damages.push_back({"name length 0", b});
    }
    {
        Bytes b;
        // The length and bytes agree, but the last name byte is 'c', not 0.
        appendU32(b, 1), appendU32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c'}), appendU32(b, 0);
        damages.push_back({"name without its NUL", b});
    }
    {
        Bytes b;
        // The count claims 2^31 keys while only one key follows.
        appendU32(b, 1), appendName(b, "huge"), appendU32(b, 0x80000000u);
        appendF32(b, 0.0f), appendF32(b, 0.0f);
        damages.push_back({"key count 2^31", b});
    }
    {
        Bytes b;
        // The count claims 2^32 - 1 controllers while only one follows.
        appendU32(b, 0xFFFFFFFFu), appendName(b, "a"), appendU32(b, 0);
        damages.push_back({"controller count 2^32 - 1", b});
    }
    {
        Bytes b;
        appendU32(b, 1), appendName(b, "nan"), appendU32(b, 2);
        appendF32(b, 0.0f), appendF32(b, 0.0f);
        // The second key's time is NaN, with a valid first key before it.
        appendF32(b, std::nanf("")), appendF32(b, 1.0f), appendU32(b, 1), appendU32(b, 1);
        damages.push_back({"NaN key time", b});
    }
    {
        Bytes b;
        appendU32(b, 1), appendName(b, "inf"), appendU32(b, 1);
        appendF32(b, -INFINITY), appendF32(b, 0.0f);
        damages.push_back({"infinite key time", b});
    }

    // A fresh list for each damage, filled with keys and a curve that no damaged file contains, so
    // any part of a load applied would show.
    for (const Damage& damage : damages) {
        Sync_ControllerList list;
        Sync_Controller* a = list.findOrCreate("a");
        a->addKey(5.0f, 0.75f);
        a->addKey(6.0f, 0.5f);
        a->segment(0).curve = SYNC_MINEXPONENTIAL;
        const std::string file = path("damaged.dat");
        writeBytes(file, damage.bytes);

        testing::internal::CaptureStderr();
        const platform::LoadResult loaded = list.loadFile(file.c_str());
        const std::string trace = testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded.outcome, platform::LoadResult::Refused) << damage.what;
        // rfind with position 0 only matches at the start, so this tests that the error begins
        // with the text.
        EXPECT_EQ(loaded.error.rfind("is damaged (", 0), 0u) << damage.what << ": " << loaded.error;
        EXPECT_EQ(list.count(), 1) << damage.what << ": no controller may be added";
        ASSERT_EQ(a->keyCount(), 2) << damage.what;
        EXPECT_EQ(a->keys[0].time, 5.0f) << damage.what;
        EXPECT_EQ(a->keys[1].value, 0.5f) << damage.what;
        EXPECT_EQ(a->segment(0).curve, SYNC_MINEXPONENTIAL) << damage.what;
        EXPECT_EQ(trace.rfind("WARNING (", 0), 0u) << damage.what << ": " << trace;
        EXPECT_NE(trace.find(file), std::string::npos) << damage.what << ": the warning names the file";
        // Exactly one newline: a single warning line per refused file.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << damage.what << ": one line";
    }
}

// The list saved over an existing file in each failing case.
Sync_ControllerList newContent()
{
    // 4000 keys store about 64 KB, far beyond the 1000-byte limit in the out-of-space test.
    Sync_ControllerList list;
    Sync_Controller* c = list.findOrCreate("new");
    for (int i = 0; i < 4000; ++i)
        c->addKey(static_cast<float>(i), 0.5f);
    return list;
}

TEST_F(Sync_FileTest, SaveIntoAnUnwritableFolderKeepsTheOldFile)
{
    const std::string file = path("demosynch.dat");
    // The old file whose bytes must survive the failed save.
    writeBytes(file, stagelightFile);

    // Permission bits stop ordinary users; the immutable attribute also stops root.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int immutableFolder = -1;
    // Permission bits do not stop root, so root also sets the immutable attribute on the folder
    // through ioctl.
    if (geteuid() == 0) {
        immutableFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The comma expression sets the flag and then calls SETFLAGS; if opening, reading or
        // setting fails, write permission is given back before skipping.
        if (immutableFolder < 0 || ioctl(immutableFolder, FS_IOC_GETFLAGS, &flags) != 0 ||
            (flags |= FS_IMMUTABLE_FL, ioctl(immutableFolder, FS_IOC_SETFLAGS, &flags) != 0)) {
            chmod(folder.c_str(), 0755);
            if (immutableFolder >= 0)
                close(immutableFolder);
            GTEST_SKIP() << "running as root on a file system without the immutable attribute";
        }
    }

    // The capture covers only the save, so the trace holds just its warning.
    testing::internal::CaptureStderr();
    const bool saved = newContent().saveFile(file.c_str());
    const std::string trace = testing::internal::GetCapturedStderr();

    // The attribute is cleared before chmod, since an immutable folder refuses both chmod and the
    // removal of its entries in TearDown.
    if (immutableFolder >= 0) {
        int flags = 0;
        ioctl(immutableFolder, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(immutableFolder, FS_IOC_SETFLAGS, &flags);
        close(immutableFolder);
    }
    // Restores write permission so TearDown can delete the file and the folder.
    chmod(folder.c_str(), 0755);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(file), stagelightFile);
    // No temporary was left next to the file.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"demosynch.dat"});
    EXPECT_EQ(trace.rfind("WARNING (", 0), 0u) << trace;
    EXPECT_NE(trace.find(file), std::string::npos) << trace;
    // Under root the immutable attribute gives EPERM, otherwise the permission bits give EACCES;
    // the warning must contain that error's text.
    const char* why = std::strerror(immutableFolder >= 0 ? EPERM : EACCES);
    EXPECT_NE(trace.find(why), std::string::npos) << "the system's reason, " << why << ": " << trace;
}

TEST_F(Sync_FileTest, SaveIntoAMissingFolderSaysWhy)
{
    // The subfolder "missing" is never created, so the save cannot open anything there.
    const std::string file = path("missing/demosynch.dat");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(newContent().saveFile(file.c_str()));
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.rfind("WARNING (", 0), 0u) << trace;
    EXPECT_NE(trace.find(file), std::string::npos) << trace;
    EXPECT_NE(trace.find(std::strerror(ENOENT)), std::string::npos) << trace;
    // Nothing at all was created in the test's folder.
    EXPECT_TRUE(folderEntries().empty());
}

// Saves killed at every stage (building, writing, flushing, renaming) leave no temporary once the
// next save of the file has run, and the file is always one whole save or the other.
TEST_F(Sync_FileTest, InterruptedSavesLeaveNothingBehind)
{
    // Starts from a whole, known file so every killed save has one to replace.
    const std::string file = path("demosynch.dat");
    writeBytes(file, stagelightFile);
    Sync_ControllerList large;
    Sync_Controller* c = large.findOrCreate("large");
    // 249999 of the keys store 16 bytes each, about 4 MB, so one save takes long enough to be
    // killed in the middle.
    for (int i = 0; i < 250000; ++i)  // about 4 MB
        c->addKey(static_cast<float>(i), 0.5f);

    std::mt19937 random(7);
    int killedWhileSaving = 0;
    for (int round = 0; round < 20; ++round) {
        // The child saves in an endless loop until killed, so the kill lands at a random stage of
        // some save; the child never returns into the test.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                large.saveFile(file.c_str());
        }
        // Waits 2 to 42 milliseconds before the kill.
        usleep(2000 + random() % 40000);
        // SIGKILL cannot be caught, so the child runs no cleanup of its own.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WIFSIGNALED counts only children ended by the signal, not ones that exited.
        killedWhileSaving += WIFSIGNALED(status) ? 1 : 0;
    }
    // All 20 rounds must have been cut off by the kill.
    ASSERT_EQ(killedWhileSaving, 20);
    // Kept only to report how many entries were there if the check below fails.
    const std::vector<std::string> beforeNextSave = folderEntries();

    Sync_ControllerList small;
    small.findOrCreate("small")->addKey(1.0f, 1.0f);
    // This save is the one expected to remove what the killed saves left.
    ASSERT_TRUE(small.saveFile(file.c_str()));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"demosynch.dat"})
        << beforeNextSave.size() << " entries before the next save";
    Sync_ControllerList loaded;
    ASSERT_TRUE(loaded.loadFile(file.c_str()));
    // The file must hold this small save whole, not any part of the large one.
    expectSameControllers(small, loaded);
}

// The next save removes the temporaries of its own file that dead processes left (a save killed
// between naming its temporary and renaming it); those of running processes and of other files stay.
TEST_F(Sync_FileTest, TemporariesOfDeadProcessesAreRemoved)
{
    // The child exits at once and is reaped, giving a process id whose process is known to be
    // gone.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string deadOwner = std::to_string(dead);
    // The test's parent process, which is alive while the test runs.
    const std::string running = std::to_string(getppid());
    for (const std::string& name : {"demosynch.dat.tmp" + deadOwner + "-3", "demosynch.dat.tmp" + deadOwner + "-10",
                                    "demosynch.dat.tmp" + running + "-1", "other.dat.tmp" + deadOwner + "-0",
                                    "demosynch.dat.tmp" + deadOwner + "-x", std::string("demosynch.dat.tmp-5")})
        writeBytes(path(name.c_str()), {1, 2, 3});

    // Only the two dead-owner temporaries of demosynch.dat, ending -3 and -10, are expected to
    // disappear.
    ASSERT_TRUE(newContent().saveFile(path("demosynch.dat").c_str()));
    std::vector<std::string> entries = folderEntries();
    // readdir order is unspecified, so both lists are sorted before comparing.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> expected = {"demosynch.dat", "demosynch.dat.tmp" + running + "-1",
                                         "other.dat.tmp" + deadOwner + "-0", "demosynch.dat.tmp" + deadOwner + "-x",
                                         "demosynch.dat.tmp-5"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
}

TEST_F(Sync_FileTest, SaveThatRunsOutOfSpaceKeepsTheOldFile)
{
    const std::string file = path("demosynch.dat");
    writeBytes(file, stagelightFile);

    // A file-size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 1000;
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    testing::internal::CaptureStderr();
    const bool result = newContent().saveFile(file.c_str());
    // The limit is put back right after the save, so later writes of the test run are not cut off.
    setrlimit(RLIMIT_FSIZE, &saved);
    const std::string trace = testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, previousHandler);

    // saveFile must report the failure.
    EXPECT_FALSE(result);
    EXPECT_EQ(readBytes(file), stagelightFile);
    // The temporary cut off by the limit is gone after the failed save.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"demosynch.dat"}) << "no temporary file is left";
    EXPECT_NE(trace.find("WARNING ("), std::string::npos) << trace;
    // The warning carries the system's text for EFBIG.
    EXPECT_NE(trace.find(std::strerror(EFBIG)), std::string::npos) << "the system's reason: " << trace;
}

// Lists the reader could not take back as they are; the key operations make none of them, but the
// curve's vectors are open to direct changes.
TEST_F(Sync_FileTest, ListsTheReaderCouldNotTakeBackAreNotWritten)
{
    // Each case sets a controller's vectors directly, which the key operations would not produce.
    const struct {
        const char* what;
        std::string name;
        std::vector<Sync_Key> keys;
        std::size_t segments;
    } cases[] = {
        {"a 513-byte name", std::string(512, 'x'), {}, 0},
        {"a repeated key time", "repeat", {{0.0f, 0.1f}, {1.0f, 0.2f}, {1.0f, 0.3f}, {2.0f, 0.4f}}, 3},
        {"keys out of order", "order", {{1.0f, 0.1f}, {0.0f, 0.2f}}, 1},
        {"a key time that is not finite", "nan", {{0.0f, 0.1f}, {std::nanf(""), 0.2f}}, 1},
        {"a segment missing", "segments", {{0.0f, 0.1f}, {1.0f, 0.2f}}, 0},
        {"a segment too many", "segments", {{0.0f, 0.1f}}, 1},
    };
    const std::string file = path("demosynch.dat");
    // The file saveFile must leave untouched in each case.
    writeBytes(file, stagelightFile);
    for (const auto& entry : cases) {
        Sync_ControllerList list;
        // A valid controller comes first, so the refusal must cover the whole list, not just the
        // faulty controller.
        list.findOrCreate("fine")->addKey(1.0f, 1.0f);
        Sync_Controller* c = list.findOrCreate(entry.name.c_str());
        c->keys = entry.keys;
        // Each segment starts from Sync_Segment's default values.
        c->segments.assign(entry.segments, Sync_Segment{});
        testing::internal::CaptureStderr();
        EXPECT_FALSE(list.saveFile(file.c_str())) << entry.what;
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readBytes(file), stagelightFile) << entry.what;
        EXPECT_EQ(trace.rfind("WARNING (", 0), 0u) << entry.what << ": " << trace;
        // The warning names the controller; for the 512-character name, its first 40 characters
        // must appear.
        EXPECT_NE(trace.find(entry.name.substr(0, 40)), std::string::npos) << entry.what << ": " << trace;
    }
}

}  // namespace
}  // namespace tavoFramework
