// Fuzz target: random user sessions, decoded from the input bytes, run on the virtual device.
// With TWOSETS_FUZZ_PRINT set, each input's session is printed as a replay script with its end.
#include <cstdio>
#include <cstdlib>

#include "fuzz/action_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool print = std::getenv("TWOSETS_FUZZ_PRINT") != nullptr;
  const twosets::UserSession session = twosets::DecodeSession(data, size);
  if (print) std::fputs(twosets::AsScript(session).c_str(), stdout);
  const twosets::RunOutcome outcome = twosets::RunAndCheck(session);
  if (print) {
    std::printf("# %s %d after %lld ms of virtual time\n",
                outcome.ranOut ? "ran out of actions; would be" : "exit code", outcome.exitCode,
                static_cast<long long>(outcome.virtualMs));
  }
  return 0;
}
