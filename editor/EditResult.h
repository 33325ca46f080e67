// How one of the editor's file commands went: a snapshot, an undo, a save, a reset or a recover.
// The editor decides from it alone and shows the status line made from it.
#pragma once

#include <string>

namespace tavoFramework {

struct EditResult {
    enum Command { SNAPSHOT, UNDO, SAVE, RESET, RECOVER };
    enum Outcome {
        DONE,            // the file was written or read
        NOTHING_TO_DO,   // undo with an empty stack; recover without a recovery file
        NOT_WRITTEN,     // snapshot or save: the file cannot be written
        NOT_READ,        // undo, reset or recover: the file is missing or damaged; the controllers are unchanged
        REFUSED,         // save: not tried, for the reason in `reason` (the file is not this editor's to write)
    };

    Command command;
    Outcome outcome;
    // The file written or read; for NOTHING_TO_DO the folder looked in by recover, empty for undo.
    std::string file;
    std::string reason{};  // REFUSED: why, for the author; empty otherwise

    bool failed() const { return outcome == NOT_WRITTEN || outcome == NOT_READ || outcome == REFUSED; }
};

// The status line the editor shows for `result`, naming the file as the system does, such as
// "saved data/demosynch.dat", "NOT SAVED: data/demosynch.dat cannot be written" or, for REFUSED,
// "NOT SAVED: " and the reason.
std::string statusText(const EditResult& result);

}  // namespace tavoFramework
