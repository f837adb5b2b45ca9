// A private X server: Xvfb on a display number of its own, ready within a deadline, stopped or
// killed by its process id.
#include "harness/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace twosets::e2e {

// Starts Xvfb as a child process and learns its display number through a pipe whose write end the
// child inherits. The constructor ends either with a server that has written its number or with an
// exception. The other methods act on that child and take a null child_ as a server already ended,
// so a second Stop or Kill does nothing and the destructor may follow either.
XServer::XServer(int width, int height, Ms timeout, int depth) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ChildOptions options;
  options.argv = {
      "Xvfb",
      "-displayfd",
      std::to_string(fds[1]),
      "-screen",
      "0",
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
      "-nolisten",
      "tcp",
      "-nocursor",
      "-noreset"};
  options.inheritFd = fds[1];
  try {
    child_ = std::make_unique<Child>(options);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // While the parent holds its own copy of the write end, read cannot report end of file when Xvfb
  // exits.
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  const Deadline deadline(timeout);
  std::string number;
  while (number.empty() || number.back() != '\n') {
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most 50 ms a turn, so that a dead server is noticed long before the deadline.
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(deadline.Left().count(), 50)));
    if (ready > 0) {
      char c[16];
      const ssize_t got = read(fds[0], c, sizeof c);
      if (got > 0) number.append(c, static_cast<size_t>(got));
      if (got == 0) break;
    }
    if (deadline.Passed() || !child_->Running()) break;
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    // Both texts are taken before reset destroys the child they come from.
    const std::string state = child_->Describe();
    const std::string err = child_->Stderr();
    child_.reset();
    throw std::runtime_error("Xvfb gave no display number (" + state + "): " + err);
  }
  number.pop_back();
  displayName_ = ":" + number;
}

XServer::~XServer() { Stop(); }

pid_t XServer::Pid() const { return child_ ? child_->Pid() : -1; }

bool XServer::Running() { return child_ != nullptr && child_->Running(); }

std::string XServer::Log() const { return child_ ? child_->Stderr() : std::string(); }

void XServer::Stop() {
  if (!child_) return;
  child_->Stop(Ms(3000));
  child_.reset();
}

void XServer::Kill() {
  if (!child_) return;
  child_->Kill(SIGKILL);
  child_->WaitExit(kPatience);
  child_.reset();
}

}  // namespace twosets::e2e
