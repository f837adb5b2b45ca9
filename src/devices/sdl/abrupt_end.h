// The program's ends that come from outside its own flow (a second Ctrl+C, a lost display), told
// to whoever must note them before the process goes.
#pragma once
#include "devices/common/user_action.h"

namespace twosets {

// Called with kInterrupt or kDisconnect just before such an end, on whichever thread it comes,
// maybe inside Xlib's error handler: it may take no lock and allocate no memory.
using AbruptEndNote = void (*)(UserVerb verb);
void SetAbruptEndNote(AbruptEndNote note);
void NoteAbruptEnd(UserVerb verb);

}  // namespace twosets
