// Trace log: levels, output modes and the quit test.
#include "platform/Trace.h"

#include <cstdarg>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/MessageQueue.h"

namespace tavoFramework {
namespace Trace {

std::uint32_t maxLevel = 0;
TraceOutput outputMode = TRACE_NONE;
std::FILE* file = nullptr;
std::int32_t quitLevel = -1;

namespace {
const char* const levelNames[] = {"CRITICAL", "ERROR", "WARNING", "INFO"};
constexpr std::size_t bufferSize = 8192;
}  // namespace

void configure(const TraceSettings& settings)
{
    maxLevel = settings.maxLevel;
    outputMode = settings.outputMode;
    quitLevel = settings.quitLevel;
}

const char* levelName(std::uint32_t level)
{
    return level < 4 ? levelNames[level] : "UNKNOWN";
}

void write(std::uint32_t level, const char* module, const char* format, ...)
{
    if (level > maxLevel)
        return;

    char message[bufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);  // cuts, never overruns
    va_end(arguments);

    const bool toDebugger = outputMode == TRACE_DEBUGGER || outputMode == TRACE_BOTH;
    const bool toFile = outputMode == TRACE_FILE || outputMode == TRACE_BOTH;
    if (toDebugger) {
        // The whole line in one piece: lines of other threads never land inside it. Warnings and
        // worse are for the user and always shown; INFO lines only with the debugger output.
        const std::string line = std::string(levelName(level)) + " (" + module + "): " + message + "\n";
        if (level <= WARNING)
            platform::errorOutput(line.c_str());
        else
            platform::debugOutput(line.c_str());
    }
    if (toFile && file) {
        std::fprintf(file, "%s (%s): %s\n", levelName(level), module, message);
        std::fflush(file);
    }

    // Levels compare as unsigned numbers; -1 switches the test off.
    if (quitLevel != -1 && level <= static_cast<std::uint32_t>(quitLevel))
        platform::postQuitMessage(0);
}

}  // namespace Trace
}  // namespace tavoFramework
