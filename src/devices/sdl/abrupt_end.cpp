// The note of an abrupt end, held where any thread may read it.
#include "devices/sdl/abrupt_end.h"

#include <atomic>

namespace twosets {
namespace {

std::atomic<AbruptEndNote> note{nullptr};

}  // namespace

void SetAbruptEndNote(AbruptEndNote value) { note = value; }

void NoteAbruptEnd(UserVerb verb) {
  if (const AbruptEndNote n = note.load(); n != nullptr) n(verb);
}

}  // namespace twosets
