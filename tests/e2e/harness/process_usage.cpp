// What a running process has used: its processor time and its peak memory, read from outside.
#include "harness/process_usage.h"

#include <time.h>

#include <fstream>
#include <string>

namespace twosets::e2e {

std::optional<std::chrono::nanoseconds> ProcessCpuTime(pid_t pid) {
  // The process's CPU clock sums every thread at once; /proc's tick counts are 10 ms coarse.
  clockid_t clock = 0;
  timespec time{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0) {
    return std::nullopt;
  }
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::optional<int64_t> PeakResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return std::nullopt;
}

}  // namespace twosets::e2e
