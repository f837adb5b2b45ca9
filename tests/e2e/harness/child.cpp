// A child process under the harness's control: started with its output captured, waited for
// with deadlines, stopped or killed by its process id.
#include "harness/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "harness/process_usage.h"

extern char** environ;

namespace twosets::e2e {
namespace {

// How long a forked child may take to reach its program; it only changes descriptors first.
constexpr Ms kExecTimeout{10000};

bool HasName(const char* entry, const std::string& name) {
  return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> removed = options.unsetEnv;
  for (const std::string& s : options.setEnv) removed.push_back(NameOf(s));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const bool drop = std::any_of(removed.begin(), removed.end(),
                                  [&](const std::string& name) { return HasName(*e, name); });
    if (!drop) env.emplace_back(*e);
  }
  env.insert(env.end(), options.setEnv.begin(), options.setEnv.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A pipe whose ends are closed when it goes, unless taken; both ends close on exec.
struct Pipe {
  int ends[2] = {-1, -1};

  Pipe() {
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void CloseRead() { CloseEnd(0); }
  void CloseWrite() { CloseEnd(1); }
  int TakeRead() { return std::exchange(ends[0], -1); }

 private:
  void CloseEnd(int i) {
    if (ends[i] >= 0) close(ends[i]);
    ends[i] = -1;
  }
};

// Waits for the end of a process that has been killed; its wait status.
int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// What the exec-status pipe brings: the child's errno when its program could not be run, 0 once
// the program runs (the pipe closes at exec), nullopt when neither came in time.
std::optional<int> ExecOutcome(int fd) {
  const Deadline deadline(kExecTimeout);
  int error = 0;
  size_t got = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(deadline.Left().count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = read(fd, reinterpret_cast<char*>(&error) + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got == sizeof error ? error : 0;
    got += static_cast<size_t>(n);
    if (got == sizeof error) return error;
  }
}

}  // namespace

Child::Child(const ChildOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("Child: no program given");
  const std::string& program = options.argv.front();
  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  // Every descriptor made here is closed again on each way out, so that a program that cannot
  // start leaks nothing into this process or into the next child.
  Pipe out;
  Pipe err;
  Pipe execStatus;
  const pid_t parent = getpid();
  const int keepFd = options.inheritFd;
  started_ = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed or killed test takes its children with it
    if (getppid() != parent) _exit(127);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    dup2(out.ends[1], STDOUT_FILENO);
    dup2(err.ends[1], STDERR_FILENO);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    const int error = errno;
    (void)!write(execStatus.ends[1], &error, sizeof error);
    _exit(127);
  }
  if (pid < 0) {
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(errno));
  }
  out.CloseWrite();
  err.CloseWrite();
  execStatus.CloseWrite();
  const std::optional<int> outcome = ExecOutcome(execStatus.ends[0]);
  if (outcome != 0) {
    kill(pid, SIGKILL);
    Reap(pid);
    throw std::runtime_error("cannot start " + program + ": " +
                             (outcome ? std::strerror(*outcome) : "it did not begin in time"));
  }
  pid_ = pid;
  stdoutFd_ = out.TakeRead();
  stderrFd_ = err.TakeRead();
  try {
    reader_ = std::thread([this] { ReadOutput(); });
  } catch (...) {
    kill(pid_, SIGKILL);
    Reap(pid_);
    close(stdoutFd_);
    close(stderrFd_);
    throw;
  }
}

Child::~Child() {
  if (!status_) {
    kill(pid_, SIGKILL);
    status_ = Reap(pid_);
  }
  stopReading_ = true;
  reader_.join();
}

void Child::ReadOutput() {
  struct Stream {
    int fd;
    std::string* text;
  };
  Stream streams[2] = {{stdoutFd_, &stdout_}, {stderrFd_, &stderr_}};
  int openCount = 2;
  // Reading stops at the end of both pipes; once the child has been reaped, at the first poll
  // that finds nothing left (whatever it wrote was in the pipes before it ended, and a
  // grandchild may still hold them open); or soon after being told to stop.
  while (openCount > 0) {
    pollfd fds[2];
    int n = 0;
    for (const Stream& s : streams) {
      if (s.fd >= 0) fds[n++] = {s.fd, POLLIN, 0};
    }
    const bool reaped = childReaped_;
    const int ready = poll(fds, static_cast<nfds_t>(n), 20);
    if (ready <= 0) {
      if (stopReading_ || (ready == 0 && reaped)) break;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Stream& s = fds[i].fd == streams[0].fd ? streams[0] : streams[1];
      char buffer[4096];
      const ssize_t got = read(s.fd, buffer, sizeof buffer);
      if (got > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        s.text->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(s.fd);
        s.fd = -1;
        --openCount;
      }
    }
  }
  for (Stream& s : streams) {
    if (s.fd >= 0) close(s.fd);
  }
  readerDone_ = true;
}

std::optional<int> Child::WaitExit(Ms timeout) {
  const Deadline deadline(timeout);
  while (!status_) {
    int status = 0;
    rusage usage{};
    const pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got == pid_) {
      status_ = status;
      // Summed before the cut to milliseconds: each part cut on its own would lose up to 2 ms.
      const auto us = [](const timeval& t) {
        return Us(static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec);
      };
      cpuAtEnd_ = std::chrono::duration_cast<Ms>(us(usage.ru_utime) + us(usage.ru_stime));
      // Let the reader take what the child wrote last, however slowly a loaded machine runs it.
      childReaped_ = true;
      WaitUntil([this] { return readerDone_.load(); }, kPatience, Ms(1));
      break;
    }
    if (got < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (deadline.Passed()) return std::nullopt;
    SleepFor(Ms(1));
  }
  if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
  if (WIFSIGNALED(*status_)) return 128 + WTERMSIG(*status_);
  return *status_;
}

bool Child::Running() { return !WaitExit(Ms(0)).has_value(); }

void Child::Kill(int signal) {
  if (!status_) kill(pid_, signal);
}

Ms Child::CpuTime() {
  if (!Running()) return cpuAtEnd_;
  const std::optional<std::chrono::nanoseconds> used = ProcessCpuTime(pid_);
  return used ? std::chrono::duration_cast<Ms>(*used) : cpuAtEnd_;
}

void Child::Stop(Ms grace) {
  if (status_) return;
  kill(pid_, SIGTERM);
  if (WaitExit(grace)) return;
  kill(pid_, SIGKILL);
  WaitExit(kPatience);
}

std::string Child::Stdout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stdout_;
}

std::string Child::Stderr() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stderr_;
}

std::string Child::Describe() {
  if (Running()) return "still running";
  return DescribeStatus(*status_);
}

}  // namespace twosets::e2e
