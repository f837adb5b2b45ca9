// A child process under the harness's control: started with its output captured, waited for
// with deadlines, stopped or killed by its process id.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/deadline.h"

namespace twosets::e2e {

struct ChildOptions {
  std::vector<std::string> argv;      // a bare program name is looked up on PATH
  std::vector<std::string> setEnv;    // "NAME=value", replacing any inherited NAME
  std::vector<std::string> unsetEnv;  // names removed from the inherited environment
  int inheritFd = -1;                 // one descriptor the child keeps open (Xvfb's -displayfd)
};

// A process started with its standard output and error captured; it is killed and reaped, by
// its process id, when the object goes, and it dies with the test process in any case.
class Child {
 public:
  // Throws std::runtime_error naming the program and the reason when it cannot be started
  // (no such program, not executable, no more processes); nothing is left open then.
  explicit Child(const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // The instant just before the process was made: where a launch time begins.
  Clock::time_point Started() const { return started_; }
  // Waits for the exit up to timeout; the exit code, 128 + N after signal N, nullopt if still
  // running.
  std::optional<int> WaitExit(Ms timeout);
  bool Running();
  // Sends SIGTERM, waits up to grace, then SIGKILL; waits for the end either way.
  void Stop(Ms grace);
  void Kill(int signal);
  // Processor time used so far, user and system, all threads (to tell a spinning process from a
  // waiting one); after the end, the whole run's.
  Ms CpuTime();
  // What the child has written so far.
  std::string Stdout() const;
  std::string Stderr() const;
  // "exit code N", "killed by signal N" or "still running".
  std::string Describe();

 private:
  void ReadOutput();

  pid_t pid_ = -1;
  Clock::time_point started_;
  std::optional<int> status_;
  Ms cpuAtEnd_{0};
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  mutable std::mutex mutex_;
  std::string stdout_;
  std::string stderr_;
  std::atomic<bool> stopReading_{false};
  std::atomic<bool> childReaped_{false};
  std::atomic<bool> readerDone_{false};
  std::thread reader_;
};

}  // namespace twosets::e2e
