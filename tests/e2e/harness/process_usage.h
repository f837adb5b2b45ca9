// What a running process has used: its processor time and its peak memory, read from outside.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace twosets::e2e {

// Processor time, user and system, of all the process's threads, ended ones included, to the
// nanosecond (the kernel's own account); nullopt once the process has been reaped.
std::optional<std::chrono::nanoseconds> ProcessCpuTime(pid_t pid);

// The peak resident set (VmHWM) in KiB; nullopt when it cannot be read.
std::optional<int64_t> PeakResidentKib(pid_t pid);

}  // namespace twosets::e2e
