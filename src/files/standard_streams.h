// The standard streams of a command-line program, made safe before it opens any file.
#pragma once

namespace twosets {

// Holds each closed standard descriptor on the null device, opened so that using it fails (a
// file opened later would otherwise take its number and receive the program's output), and makes
// a write into a closed pipe fail with an error instead of ending the process by a signal.
// Returns false when standard input was closed.
bool GuardStandardStreams();

// Whether standard error is a terminal (on Windows a console), where its lines are read.
bool StandardErrorIsTerminal();

}  // namespace twosets
