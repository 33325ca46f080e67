// The status lines of the editor's file commands.
#include "editor/EditResult.h"

#include "platform/Files.h"

namespace tavoFramework {

// The inner switch covers every Command, so its break and the empty return below are reached only
// for a value outside the enums.
std::string statusText(const EditResult& result)
{
    const std::string file = platform::filePath(result.file.c_str());  // named as the system names it
    switch (result.outcome) {
    case EditResult::DONE:
        switch (result.command) {
        case EditResult::SNAPSHOT: return "snapshot " + file;
        case EditResult::UNDO: return "undone";
        case EditResult::SAVE: return "saved " + file;
        case EditResult::RESET: return "reset to " + file;
        case EditResult::RECOVER: return "recovered " + file + ": save keeps it, undo goes back";
        }
        break;
    case EditResult::NOTHING_TO_DO:
        // NOTHING_TO_DO reads as recover's when the command is RECOVER, with the file then being
        // the folder looked in, and as undo's for any other command.
        return result.command == EditResult::RECOVER ? "no recovery file in \"" + file + "\"" : "nothing to undo";
    case EditResult::NOT_WRITTEN:
        // Any NOT_WRITTEN command other than SAVE is worded as a snapshot.
        return result.command == EditResult::SAVE ? "NOT SAVED: " + file + " cannot be written"
                                                  : "snapshot " + file + " cannot be written";
    case EditResult::NOT_READ:
        if (result.command == EditResult::RECOVER)
            return "recover: " + file + " is damaged; nothing changed";
        // Any NOT_READ command other than RECOVER and UNDO is worded as a reset.
        return std::string(result.command == EditResult::UNDO ? "undo: " : "reset: ") + file +
               " is missing or damaged; nothing changed";
    case EditResult::REFUSED: return "NOT SAVED: " + result.reason;
    }
    return std::string();
}

}  // namespace tavoFramework
