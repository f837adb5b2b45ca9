// How the page follows a run: its phase and report rows, told to the page from the program's
// own calls.
#pragma once

namespace twosets {

class ProgressTracker;

// Tells the page of the tracker's phases and rows (the page's status line, the canvas's name and
// the report) while the program runs; FollowNothing ends it.
void FollowInPage(ProgressTracker& progress);
void FollowNothing();

}  // namespace twosets
