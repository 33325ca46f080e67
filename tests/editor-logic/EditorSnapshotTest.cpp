// Saving, resetting, snapshots and undo, with the files in the test's own folder.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>  // getpid

#include "tests/editor-logic/EditorLogicSupport.h"
#include "tests/support/TraceCapture.h"

namespace tavoTest {
namespace {

class EditorSnapshots : public EditorLogicTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it makes the temporary folder the working directory and
        // creates "data", so every relative path the editor uses lands there.
        EditorLogicTest::SetUp();
        // Keys are added before makeEditor, so the editor starts over A at 10, 20 and 30 s and B
        // at 15 and 25 s.
        addControllers();
        makeEditor();
    }

    // An edit that takes a snapshot: a key added by a middle click at screen x `x` in the key strip.
    void addKeyAt(float x)
    {
        // In the 1000 x 500 viewport, x = 0.15 gives pixel 150 and show time 15 s (see xOf). y =
        // 0.23 gives row lround(0.77 * 500) = 385 from the top. Only the middle button down is
        // sent; the tests' key counts show the key goes to A.
        move(x, 0.23f);
        send(WM_MBUTTONDOWN);
    }

    static void writeBytes(const std::string& name, const std::string& bytes)
    {
        // The name goes through platform::filePath so the backslash snapshot names and the sync
        // file name reach the files the editor uses. The temporary stream closes at the end of the
        // statement, so the bytes are on disk before the next line.
        std::ofstream(platform::filePath(name.c_str()), std::ios::binary) << bytes;
    }
};

TEST_F(EditorSnapshots, UndoWithAnEmptyStackDoesNothing)
{
    // Nothing has been edited since SetUp, so the stack is empty, and NOTHING_TO_DO does not count
    // as a failure.
    const EditResult result = editor->undo();
    EXPECT_EQ(result.outcome, EditResult::NOTHING_TO_DO);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(editor->status(), "nothing to undo");
}

TEST_F(EditorSnapshots, ThreeEditsThreeUndos)
{
    // Keys at 15, 25 and 45 s each take one snapshot of the state before them, so the first undo
    // gives back 10, 15, 20, 25 and 30.
    addKeyAt(0.15f);
    addKeyAt(0.25f);
    addKeyAt(0.45f);
    ASSERT_EQ(a()->keyCount(), 6);
    ASSERT_EQ(editor->snapshots.size(), 3u);
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 15, 20, 25, 30}));
    editor->undo();
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30}));
    EXPECT_TRUE(editor->snapshots.empty());
    // The stack is empty here, so this undo is the NOTHING_TO_DO case.
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "a fourth undo does nothing";
}

TEST_F(EditorSnapshots, UndoAfterResetRestoresTheStateBeforeTheReset)
{
    {
        // Writes a sync file where A has one key at 5 s; the scope ends this list before the
        // editor reads the file.
        Sync_ControllerList saved;
        saved.findOrCreate("A")->addKey(5, 1);
        ASSERT_TRUE(saved.saveFile(Sync_Editor::SYNC_FILE));
    }
    addKeyAt(0.45f);
    // Reset snapshots first and then loads the file, so the stack holds two entries: before the 45
    // s key and before the reset. Loading clears unsaved.
    editor->reset();
    EXPECT_EQ(times(a()), (std::vector<float>{5}));
    EXPECT_FALSE(editor->unsaved);
    // Undoing the reset brings back the keys from before it, and they count as unsaved again
    // because they differ from the file.
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30, 45})) << "the reset is undone";
    EXPECT_TRUE(editor->unsaved);
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "then the added key";
}

TEST_F(EditorSnapshots, NamesAreNumberedTimeStampedAndCarryTheProcess)
{
    // snapshotCounter is static and keeps counting across tests in one process, so the expected
    // numbers start from its value here.
    const std::uint32_t before = Sync_Editor::snapshotCounter;
    editor->snapshot();
    editor->snapshot();
    ASSERT_EQ(editor->snapshots.size(), 2u);
    EXPECT_NE(editor->snapshots[0], editor->snapshots[1]) << "two in the same second differ by number";
    const std::string process = "--" + std::to_string(getpid()) + ".dat";
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& name = editor->snapshots[i];
        // Names keep a backslash separator, yet the files land in the editor folder, as the count
        // at the end shows. Example: with the counter at 7 beforehand, the prefixes are
        // editor\--8-- and editor\--9--.
        const std::string prefix = "editor\\--" + std::to_string(before + 1 + i) + "--";
        EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
        // year-month-day!hour-minute-second--process.dat
        EXPECT_EQ(name.size(), prefix.size() + 19 + process.size()) << name;
        // The 19 stamp characters are 10 for the date, the '!', then 8 for the time.
        EXPECT_EQ(name[prefix.size() + 10], '!') << name;
        EXPECT_EQ(name.substr(name.size() - process.size()), process);
    }
    EXPECT_EQ(snapshotFiles().size(), 2u);
}

TEST_F(EditorSnapshots, TearDownDeletesEverySnapshotOfTheRun)
{
    // Three edits write three snapshot files. The undo pops one name from the stack but leaves its
    // file in place.
    addKeyAt(0.15f);
    addKeyAt(0.25f);
    addKeyAt(0.45f);
    editor->undo();
    ASSERT_EQ(snapshotFiles().size(), 3u) << "an undone snapshot stays on disk while the editor runs";
    // A file the editor did not write; destruction must delete only the editor's own snapshots.
    std::ofstream("editor/keep.dat") << "not the editor's";
    ASSERT_TRUE(editor->unsaved);
    // With edits unsaved, destroying the editor removes all three snapshots and writes a recovery
    // file.
    editor.reset();
    std::vector<std::string> left = snapshotFiles();
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 2u) << "stacked and undone ones are gone";
    EXPECT_EQ(left[0], "keep.dat");
    EXPECT_EQ(left[1].rfind("recovery--", 0), 0u) << "the unsaved edits are kept apart: " << left[1];
}

TEST_F(EditorSnapshots, CtrlZ)
{
    // Four snapshots, so each undo in the table can pop one.
    for (int i = 0; i < 4; ++i)
        editor->snapshot();
    // Each row sends one message and gives the stack size expected after it. Z undoes only while
    // Ctrl is down. A repeated Z down while Z is held undoes again. Pressing Ctrl while Z is
    // already held also undoes.
    const struct {
        const char* name;
        UINT message;
        int key;
        std::size_t left;
    } steps[] = {
        {"Z alone", WM_KEYDOWN, 'Z', 4},
        {"Z up", WM_KEYUP, 'Z', 4},
        {"Ctrl", WM_KEYDOWN, VK_CONTROL, 4},
        {"Ctrl + Z", WM_KEYDOWN, 'Z', 3},
        {"Z up", WM_KEYUP, 'Z', 3},
        {"Ctrl + Z again", WM_KEYDOWN, 'Z', 2},
        {"auto-repeat", WM_KEYDOWN, 'Z', 1},
        {"Ctrl up", WM_KEYUP, VK_CONTROL, 1},
        {"Ctrl down while Z held", WM_KEYDOWN, VK_CONTROL, 0},
    };
    for (const auto& step : steps) {
        editor->onMessage(step.message, static_cast<WPARAM>(step.key), 0);
        EXPECT_EQ(editor->snapshots.size(), step.left) << step.name;
    }
}

TEST_F(EditorSnapshots, UnwritableSnapshotIsStackedAndSaysSo)
{
    // Without the folder a snapshot cannot be written, but its name is still pushed, so the stack
    // stays in step with the edits.
    std::filesystem::remove_all("editor");
    // The capture gathers the trace messages from here on, so the WARNING can be counted.
    TraceCapture trace;
    addKeyAt(0.15f);
    ASSERT_EQ(editor->snapshots.size(), 1u);
    EXPECT_EQ(editor->status(), "NOT UNDOABLE: snapshots cannot be written in \"editor\"; undo will change nothing")
        << "the read-out says so at the first failure";
    const std::string name = editor->snapshots[0];
    const std::string shownName = platform::filePath(name.c_str());  // messages name files as the system does
    int warnings = 0;
    for (const std::string& message : trace.messages())
        if (message.rfind("WARNING", 0) == 0 && message.find(shownName) != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1) << "one WARNING names " << shownName;
    // Undo pops the unwritten name and reports it as unreadable, leaving A with four keys.
    const EditResult undone = editor->undo();
    EXPECT_EQ(undone.outcome, EditResult::NOT_READ);
    EXPECT_EQ(undone.file, name);
    EXPECT_EQ(a()->keyCount(), 4) << "undo changes nothing";
    EXPECT_TRUE(editor->snapshots.empty());
    EXPECT_NE(editor->status().find("nothing changed"), std::string::npos) << editor->status();
    // A direct snapshot still fails with the folder gone, and its failure does not replace the
    // undo's message in the status line.
    const EditResult again = editor->snapshot();
    EXPECT_EQ(again.outcome, EditResult::NOT_WRITTEN) << "a snapshot says that it was not written";
    EXPECT_TRUE(again.failed());
    EXPECT_EQ(editor->status(), statusText(undone)) << "a snapshot leaves the status line alone";
}

TEST_F(EditorSnapshots, DeletedOrDamagedSnapshotChangesNothing)
{
    // Two passes on one editor: one deletes the newest snapshot file, the other overwrites it with
    // bytes that do not load.
    for (const char* damage : {"deleted", "damaged"}) {
        // Each pass adds its key at a place of its own: a middle click on a key already there adds
        // nothing and takes no snapshot.
        addKeyAt(std::string(damage) == "deleted" ? 0.45f : 0.55f);
        // The count after the add, which the failed undo must leave as is.
        const int keys = a()->keyCount();
        ASSERT_FALSE(editor->snapshots.empty()) << damage;
        const std::string name = editor->snapshots.back();
        if (std::string(damage) == "deleted")
            platform::deleteFile(name.c_str());
        else
            writeBytes(name, std::string("\x01\x00\x00\x00\xff\xff", 6));
        // Gathers the warnings of the failed undo into the capture.
        TraceCapture quiet;
        EXPECT_EQ(editor->undo().outcome, EditResult::NOT_READ) << damage;
        EXPECT_EQ(a()->keyCount(), keys) << damage;
        EXPECT_NE(editor->status().find(platform::filePath(name.c_str())), std::string::npos) << damage << ": " << editor->status();
    }
}

TEST_F(EditorSnapshots, MissingSnapshotFolderIsMadeAtInit)
{
    // The editor is destroyed first so its folder can be removed before a new one is prepared.
    editor.reset();
    std::filesystem::remove_all("editor");
    // Preparing the new editor creates the snapshot folder again.
    makeEditor();
    EXPECT_TRUE(std::filesystem::is_directory("editor"));
    addKeyAt(0.15f);
    editor->undo();
    EXPECT_EQ(a()->keyCount(), 3) << "undo works in the folder made";
}

TEST_F(EditorSnapshots, SaveAndReset)
{
    addKeyAt(0.15f);
    EXPECT_TRUE(editor->unsaved);
    // Save writes the sync file and clears unsaved but leaves the one snapshot from the add on the
    // stack.
    const EditResult saved = editor->save();
    EXPECT_EQ(saved.outcome, EditResult::DONE);
    EXPECT_EQ(saved.file, Sync_Editor::SYNC_FILE);
    EXPECT_FALSE(editor->unsaved);
    EXPECT_EQ(editor->status(), "saved data/demosynch.dat");
    Sync_ControllerList reread;
    ASSERT_TRUE(reread.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(reread.findOrCreate("A")), (std::vector<float>{10, 15, 20, 30}));
    EXPECT_EQ(editor->snapshots.size(), 1u) << "save takes no snapshot";

    // The add takes the second snapshot and reset the third; reset then loads the saved file,
    // which has no 45 s key.
    addKeyAt(0.45f);
    EXPECT_EQ(editor->reset().outcome, EditResult::DONE);
    EXPECT_EQ(times(a()), (std::vector<float>{10, 15, 20, 30})) << "unsaved edits are thrown away";
    EXPECT_EQ(editor->snapshots.size(), 3u) << "reset is an undoable edit";
}

TEST_F(EditorSnapshots, FailedSaveAndResetSaySo)
{
    TraceCapture quiet;
    // A sync file that does not load, so reset must fail and keep the editor's four keys.
    writeBytes(Sync_Editor::SYNC_FILE, std::string("\x02\x00\x00\x00\x00\x00", 6));  // damaged
    addKeyAt(0.15f);
    EXPECT_EQ(editor->reset().outcome, EditResult::NOT_READ);
    EXPECT_EQ(a()->keyCount(), 4) << "a damaged file changes nothing";
    EXPECT_TRUE(editor->unsaved);
    EXPECT_EQ(editor->status(), "reset: data/demosynch.dat is missing or damaged; nothing changed");

    // With no data folder to write into, save reports NOT_WRITTEN and the edits stay unsaved.
    std::filesystem::remove_all("data");
    EXPECT_EQ(editor->save().outcome, EditResult::NOT_WRITTEN);
    EXPECT_TRUE(editor->unsaved);
    EXPECT_EQ(editor->status(), "NOT SAVED: data/demosynch.dat cannot be written");
}

TEST_F(EditorSnapshots, UnsavedEditsAtTheEndAreRecoveredByTheNextEditor)
{
    // Saving first makes the file match the starting keys, so only the 15 s key is unsaved.
    editor->save();  // the sync file: A at 10, 20 and 30 s
    addKeyAt(0.15f);
    {
        TraceCapture trace;
        // Destruction writes the recovery file and one WARNING into the capture; the path it gives
        // starts with the temporary folder.
        editor.reset();
        const std::vector<std::string> messages = trace.messages();
        const std::string said = "WARNING (editor): Unsaved edits were written to " + folder + "/editor/recovery--";
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& line) { return line.rfind(said, 0) == 0; }),
                  1)
            << "standard error says where they are";
    }
    const std::vector<std::string> left = snapshotFiles();
    // The snapshot is deleted on destruction; only the recovery file is left.
    ASSERT_EQ(left.size(), 1u);
    const std::string recovery = "editor/" + left[0];
    EXPECT_EQ(recovery.rfind("editor/recovery--", 0), 0u) << recovery;
    Sync_ControllerList onDisk;
    ASSERT_TRUE(onDisk.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(onDisk.findOrCreate("A")), (std::vector<float>{10, 20, 30})) << "the sync file is not touched";

    // The next start: the controllers as loaded from the sync file.
    ASSERT_TRUE(list.loadFile(Sync_Editor::SYNC_FILE));
    {
        TraceCapture quiet;
        // The new editor names the recovery file in its status at prepare but loads nothing, so
        // unsaved stays false.
        makeEditor();
    }
    EXPECT_EQ(editor->status(), recovery + " holds unsaved edits: WORKSPACE > recover loads them");
    EXPECT_FALSE(editor->unsaved);
    // recover loads the recovery file as an undoable edit: A gains its 15 s key and B is
    // unchanged.
    editor->recover();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 15, 20, 30}));
    EXPECT_EQ(times(b()), (std::vector<float>{15, 25}));
    EXPECT_TRUE(editor->unsaved);
    EXPECT_EQ(editor->status(), "recovered " + recovery + ": save keeps it, undo goes back");
    editor->undo();
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "recovering is an undoable step";

    // Recovering again and saving puts the edits in the sync file, so the recovery file is
    // removed, and with nothing unsaved, destruction writes none.
    editor->recover();
    editor->save();
    EXPECT_EQ(editor->status(), "saved data/demosynch.dat");
    EXPECT_FALSE(std::filesystem::exists(recovery)) << "a save keeps the recovered edits: the recovery file goes";
    editor.reset();
    EXPECT_TRUE(snapshotFiles().empty()) << "nothing unsaved: no recovery file";
}

TEST_F(EditorSnapshots, ASecondEditorOnTheSameSyncFileIsReadOnly)
{
    // The first editor saves, so the sync file exists and this editor, in this process, holds it.
    editor->save();
    // A second editor over the same controller list and sync file, on a host of its own.
    Sync_Editor second(std::make_unique<FakeEditorHost>(&list), std::vector<std::uint32_t>(), SECONDS * 1000, 1000, "",
                       "");
    {
        TraceCapture quiet;
        // At prepare the second editor finds the file held by the first, in this same process, and
        // becomes read-only.
        second.prepare();
    }
    const std::string holder = "data/demosynch.dat is being edited by another editor (process " +
                               std::to_string(getpid()) + ")";
    EXPECT_EQ(second.status(), "READ-ONLY: " + holder);
    // The shared list is changed directly, yet the refused save must leave the file at 10, 20 and
    // 30.
    a()->addKey(40, 1);
    const EditResult refused = second.save();
    EXPECT_EQ(refused.outcome, EditResult::REFUSED);
    EXPECT_EQ(second.status(), "NOT SAVED: " + holder + "; this editor is read-only");
    Sync_ControllerList onDisk;
    ASSERT_TRUE(onDisk.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(onDisk.findOrCreate("A")), (std::vector<float>{10, 20, 30}));

    // The first editor works on the same list, so its save writes the 40 s key.
    editor->save();
    EXPECT_EQ(editor->status(), "saved data/demosynch.dat") << "the first editor saves";
    ASSERT_TRUE(onDisk.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(onDisk.findOrCreate("A")), (std::vector<float>{10, 20, 30, 40}));
}

TEST_F(EditorSnapshots, SaveIsRefusedOverAFileAnotherProgramChanged)
{
    // After this save the file counts as this editor's; the other list's write below changes it
    // behind the editor's back.
    editor->save();
    Sync_ControllerList other;
    other.findOrCreate("A")->addKey(50, 1);
    ASSERT_TRUE(other.saveFile(Sync_Editor::SYNC_FILE));
    // An unsaved edit whose save would write over the other program's file, so the save is
    // refused.
    addKeyAt(0.15f);
    EXPECT_EQ(editor->save().outcome, EditResult::REFUSED);
    EXPECT_EQ(editor->status(), "NOT SAVED: data/demosynch.dat was changed on disk by another program since this "
                              "editor loaded or saved it; \"reset\" loads that version");
    EXPECT_TRUE(editor->unsaved);
    Sync_ControllerList onDisk;
    ASSERT_TRUE(onDisk.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(onDisk.findOrCreate("A")), (std::vector<float>{50})) << "the other program's save is kept";

    // Reset loads the 50 s file and makes it this editor's again, so the next save is accepted.
    editor->reset();
    editor->save();
    EXPECT_EQ(editor->status(), "saved data/demosynch.dat") << "once loaded, it is this editor's file";
}

// The sync file changed on disk, as the file watcher reports it: the editor's own save is nothing
// new; another program's file is read while no edit is unsaved (a damaged or removed one is not,
// with one WARNING); under unsaved edits nothing is read and the notice stays up until a save, which
// writes the edits over the file, or a reset, which loads it.
TEST_F(EditorSnapshots, ASyncFileChangedOnDiskIsReadUnlessEditsAreUnsaved)
{
    // The path as the file watcher reports it, relative to the working folder.
    const std::vector<std::string> changed = {"data/demosynch.dat"};
    // Writes a sync file with one key on A at `time` seconds, as another program would.
    const auto otherProgramSaves = [](float time) {
        Sync_ControllerList other;
        other.findOrCreate("A")->addKey(time, 1);
        ASSERT_TRUE(other.saveFile(Sync_Editor::SYNC_FILE));
    };
    const auto warnings = [](TraceCapture& trace) {
        std::vector<std::string> found;
        for (const std::string& message : trace.messages())
            if (message.rfind("WARNING", 0) == 0)
                found.push_back(message);
        return found;
    };
    // Saved first, so the reload below finds only the editor's own write and reads nothing.
    editor->save();
    {
        TraceCapture trace;
        editor->reloadFiles(changed);
        EXPECT_TRUE(trace.messages().empty()) << "the editor's own save";
    }
    otherProgramSaves(50);
    editor->reloadFiles({"data/other.dat"});
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "another file changed";
    // No edit is unsaved, so the changed file is read and A becomes a single key at 50 s.
    editor->reloadFiles(changed);
    EXPECT_EQ(times(a()), (std::vector<float>{50}));
    EXPECT_FALSE(editor->unsaved);

    // Each fault must leave A at 50 s and give exactly one WARNING that begins with its text.
    const struct {
        const char* name;
        std::function<void()> make;
        std::string warning;
    } faults[] = {
        {"damaged", [] { writeBytes(Sync_Editor::SYNC_FILE, std::string("\x02\x00\x00\x00\x00\x00", 6)); },
         "WARNING (syncFile): "},
        {"removed", [] { std::filesystem::remove("data/demosynch.dat"); },
         "WARNING (editor): data/demosynch.dat is gone; the controllers loaded from it stay in use"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // writeBytes is static, so a lambda with no captures can call it.
        fault.make();
        TraceCapture trace;
        editor->reloadFiles(changed);
        const std::vector<std::string> found = warnings(trace);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rfind(fault.warning, 0), 0u) << found[0];
        EXPECT_EQ(times(a()), (std::vector<float>{50}));
    }

    // Under an unsaved edit: nothing is read, until a save writes the edit over the file.
    otherProgramSaves(50);
    // The file is written again after the removal and read here, so A is 50 s and nothing is
    // unsaved before the edit.
    editor->reloadFiles(changed);
    // From here the 15 s key is unsaved, so the 70 s file written next must not be read.
    addKeyAt(0.15f);
    otherProgramSaves(70);
    {
        TraceCapture trace;
        editor->reloadFiles(changed);
        const std::vector<std::string> found = warnings(trace);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], "WARNING (editor): data/demosynch.dat changed on disk while this editor holds unsaved "
                            "edits; nothing is reloaded: save overwrites the file, reset loads it");
    }
    // The 70 s version was not read, and the status shows the changed-file notice.
    EXPECT_EQ(times(a()), (std::vector<float>{15, 50}));
    EXPECT_EQ(editor->status(), Sync_Editor::SYNC_FILE_CHANGED);
    // An edit and its undo do not take the notice down.
    addKeyAt(0.45f);
    editor->undo();
    EXPECT_EQ(editor->status(), Sync_Editor::SYNC_FILE_CHANGED) << "the notice stays up until a save or a reset";
    // The save is accepted over the 70 s file and writes the editor's 15 and 50 s keys.
    EXPECT_EQ(editor->save().outcome, EditResult::DONE);
    EXPECT_EQ(editor->status(), "saved data/demosynch.dat");
    Sync_ControllerList onDisk;
    ASSERT_TRUE(onDisk.loadFile(Sync_Editor::SYNC_FILE));
    EXPECT_EQ(times(onDisk.findOrCreate("A")), (std::vector<float>{15, 50})) << "the save keeps the edit";

    // ... or a reset loads the file.
    addKeyAt(0.45f);
    // After an unsaved 45 s key, another program writes a single key at 80 s.
    otherProgramSaves(80);
    editor->reloadFiles(changed);
    EXPECT_EQ(editor->status(), Sync_Editor::SYNC_FILE_CHANGED);
    // Reset loads the 80 s file, drops the 15, 45 and 50 s keys, and clears the notice.
    EXPECT_EQ(editor->reset().outcome, EditResult::DONE);
    EXPECT_EQ(times(a()), (std::vector<float>{80}));
    EXPECT_NE(editor->status(), Sync_Editor::SYNC_FILE_CHANGED);
}

// A changed music file: its outline is made again on another thread and taken into the timeline
// once ready; a change of any other file leaves the outline alone.
TEST_F(EditorSnapshots, AChangedMusicFileHasItsOutlineMadeAgainOnAWorker)
{
    // The host names a music file and hands out a waveform task that records the thread it runs
    // on.
    class MusicHost : public FakeEditorHost {
    public:
        using FakeEditorHost::FakeEditorHost;
        std::string musicFile() const override { return "data/song.mp3"; }
        std::function<std::vector<std::uint32_t>()> waveformTask() const override
        {
            // worker is mutable because waveformTask is const and the lambda captures a const
            // this.
            return [this] {
                worker = std::this_thread::get_id();
                // Three distinct values, so the waveform taken can be matched exactly.
                return std::vector<std::uint32_t>{1u << 16, 2u << 16, 3u << 16};
            };
        }
        mutable std::thread::id worker;
    };
    auto show = std::make_unique<MusicHost>(&list);
    MusicHost* music = show.get();
    makeEditorOn(std::move(show));
    // A change to a file other than musicFile starts no task.
    editor->reloadFiles({"data/other.mp3"});
    EXPECT_FALSE(editor->takeRemadeWaveform());
    EXPECT_TRUE(editor->timeline.waveform.empty());

    // The outline is built on another thread. The loop polls up to 500 times, 2 ms apart (about
    // one second), until takeRemadeWaveform reports the result has been moved into the timeline.
    editor->reloadFiles({"data/song.mp3"});
    bool taken = false;
    for (int i = 0; i < 500 && !taken; ++i) {
        taken = editor->takeRemadeWaveform();
        if (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(editor->timeline.waveform, (std::vector<std::uint32_t>{1u << 16, 2u << 16, 3u << 16}));
    EXPECT_NE(music->worker, std::this_thread::get_id()) << "made on a worker thread";
    // The result is handed over once; a second take finds nothing.
    EXPECT_FALSE(editor->takeRemadeWaveform()) << "taken once";
}

}  // namespace
}  // namespace tavoTest
