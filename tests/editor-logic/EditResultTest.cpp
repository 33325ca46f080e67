// The status lines made from the outcomes of the editor's file commands, and which of them fail.
#include <gtest/gtest.h>

#include "editor/EditResult.h"

namespace tavoTest {
namespace {

using tavoFramework::EditResult;

// Each case builds an EditResult from a command, an outcome and a path (for REFUSED, also a
// reason) and pairs it with the exact status line and failure flag expected. Paths given with
// backslashes come out with forward slashes.
TEST(EditResult, StatusLines)
{
    // The expected flags hold case by case: NOT_WRITTEN, NOT_READ and REFUSED fail, while DONE and
    // NOTHING_TO_DO do not, even when nothing was undone or recovered.
    const struct {
        EditResult result;
        const char* text;
        bool failed;
    } cases[] = {
        {{EditResult::SAVE, EditResult::DONE, "data\\demosynch.dat"}, "saved data/demosynch.dat", false},
        {{EditResult::SAVE, EditResult::NOT_WRITTEN, "data\\demosynch.dat"},
         "NOT SAVED: data/demosynch.dat cannot be written", true},
        {{EditResult::RESET, EditResult::DONE, "data\\demosynch.dat"}, "reset to data/demosynch.dat", false},
        {{EditResult::RESET, EditResult::NOT_READ, "data\\demosynch.dat"},
         "reset: data/demosynch.dat is missing or damaged; nothing changed", true},
        {{EditResult::UNDO, EditResult::DONE, "editor\\--1--x.dat"}, "undone", false},
        {{EditResult::UNDO, EditResult::NOTHING_TO_DO, ""}, "nothing to undo", false},
        {{EditResult::UNDO, EditResult::NOT_READ, "editor\\--1--x.dat"},
         "undo: editor/--1--x.dat is missing or damaged; nothing changed", true},
        {{EditResult::SNAPSHOT, EditResult::DONE, "editor\\--2--x.dat"}, "snapshot editor/--2--x.dat", false},
        {{EditResult::SNAPSHOT, EditResult::NOT_WRITTEN, "editor\\--2--x.dat"},
         "snapshot editor/--2--x.dat cannot be written", true},
        {{EditResult::SAVE, EditResult::REFUSED, "data\\demosynch.dat", "it is another editor's"},
         "NOT SAVED: it is another editor's", true},
        {{EditResult::RECOVER, EditResult::DONE, "editor/recovery--x.dat"},
         "recovered editor/recovery--x.dat: save keeps it, undo goes back", false},
        {{EditResult::RECOVER, EditResult::NOTHING_TO_DO, "editor"}, "no recovery file in \"editor\"", false},
        {{EditResult::RECOVER, EditResult::NOT_READ, "editor/recovery--x.dat"},
         "recover: editor/recovery--x.dat is damaged; nothing changed", true},
    };
    for (const auto& c : cases) {
        // With REFUSED, the reason takes the place of the path in the text. With RECOVER and
        // NOTHING_TO_DO, the path is the searched folder and appears in quotes.
        EXPECT_EQ(statusText(c.result), c.text);
        // The expected text is streamed after a failed check, so the report names the case that
        // broke.
        EXPECT_EQ(c.result.failed(), c.failed) << c.text;
    }
}

}  // namespace
}  // namespace tavoTest
