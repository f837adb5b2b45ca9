// Debian's openbox on a private display: a reparenting window manager, as users have, started
// with a deadline on its readiness and stopped by its process id.
#include "harness/openbox.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "harness/x_client.h"

namespace twosets::e2e {
namespace {

// A fresh folder for openbox's configuration and cache, so that no user's file changes what it
// does and nothing it writes lands outside.
std::string MakePrivateFolder() {
  std::string path = (std::filesystem::temp_directory_path() / "twosets-openbox.XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for openbox: " +
                             std::error_code(errno, std::generic_category()).message());
  }
  return path;
}

}  // namespace

Openbox::Openbox(const std::string& displayName, Ms timeout) : home_(MakePrivateFolder()) {
  const Deadline deadline(timeout);
  ChildOptions options;
  options.argv = {"openbox", "--sm-disable"};
  // An empty XDG_CONFIG_HOME leaves openbox the system's stock rc.xml; its log goes to the cache.
  options.setEnv = {"DISPLAY=" + displayName, "XDG_CONFIG_HOME=" + home_ + "/config",
                    "XDG_CACHE_HOME=" + home_ + "/cache", "XDG_DATA_HOME=" + home_ + "/data"};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SESSION_MANAGER"};
  try {
    child_ = std::make_unique<Child>(options);
    XClient client(displayName, deadline.Left());
    // This openbox, not another one on the display: it gives its process id on the root.
    const auto pid = static_cast<uint32_t>(child_->Pid());
    bool ready = false;
    WaitUntil(
        [&] {
          ready = client.NumberProperty(client.Root(), "_OPENBOX_PID") == pid &&
                  client.WindowManagerName() == "Openbox";
          return ready || !child_->Running();
        },
        deadline.Left(), Ms(5));
    // openbox names itself before it manages windows, and a window mapped in between stays
    // unmapped for good: ready means that a window of ours gets its frame. (Closing the client
    // takes the probes away.)
    while (ready && !deadline.Passed()) {
      const std::optional<WindowId> probe =
          client.OpenWindow("openbox probe", Rect{0, 0, 8, 8}, std::min(deadline.Left(), Ms(500)));
      if (probe && WaitUntil([&] { return client.Parent(*probe) != client.Root(); },
                             deadline.Left(), Ms(5))) {
        break;
      }
      ready = child_->Running();
    }
    if (!ready || deadline.Passed()) {
      throw std::runtime_error("openbox on " + displayName + " was not ready (" +
                               child_->Describe() + "): " + child_->Stderr());
    }
  } catch (...) {
    Stop();
    throw;
  }
}

Openbox::~Openbox() { Stop(); }

pid_t Openbox::Pid() const { return child_ ? child_->Pid() : -1; }

bool Openbox::Running() { return child_ != nullptr && child_->Running(); }

std::string Openbox::Log() const { return child_ ? child_->Stderr() : std::string(); }

void Openbox::Stop() {
  if (child_) {
    child_->Stop(Ms(3000));
    child_.reset();
  }
  std::error_code ignored;  // a folder that cannot be removed is no test's failure
  std::filesystem::remove_all(home_, ignored);
}

}  // namespace twosets::e2e
