// What the benchmarks read of their own process's memory, from /proc/self/status.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavoBench {

// A line of /proc/self/status in megabytes (10^6 bytes): "VmHWM:" the peak resident set,
// "VmRSS:" the resident set now; 0 where the system does not tell.
inline double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::string(field).size()) * 1024.0 / 1e6;  // kB of 1024 bytes
    }
    return 0;
}

}  // namespace tavoBench
