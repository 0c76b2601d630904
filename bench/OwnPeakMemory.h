#pragma once

// For a program measured from outside (ProcessMeasurement.h): prints its own "VmHWM: N kB" line
// from /proc/self/status as it ends. Plain C library only, so a floor program that prints it
// loads nothing more than it needs.

#include <cstdio>
#include <cstring>

inline void printOwnPeakMemory()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            std::fputs(line, stdout);
    }
    std::fclose(status);
}
