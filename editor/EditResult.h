// How one of the editor's file commands went: a snapshot, an undo, a save or a reset. The editor
// decides from it alone and shows the status line made from it.
#pragma once

#include <string>

namespace tavoFramework {

struct EditResult {
    enum Command { SNAPSHOT, UNDO, SAVE, RESET };
    enum Outcome {
        DONE,            // the file was written or read
        NOTHING_TO_DO,   // undo with an empty stack
        NOT_WRITTEN,     // snapshot or save: the file cannot be written
        NOT_READ,        // undo or reset: the file is missing or damaged; the controllers are unchanged
    };

    Command command;
    Outcome outcome;
    std::string file;  // the file written or read; empty for NOTHING_TO_DO

    bool failed() const { return outcome == NOT_WRITTEN || outcome == NOT_READ; }
};

// The status line the editor shows for `result`, such as "saved data\demosynch.dat" or
// "NOT SAVED: data\demosynch.dat cannot be written".
std::string statusText(const EditResult& result);

}  // namespace tavoFramework
