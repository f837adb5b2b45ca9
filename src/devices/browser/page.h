// The page around the page host: its canvas, its system cursor, full screen, the wait that
// input ends early, and the signals by which the page (and a test driving it) follows the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace twosets {

// Takes the page's canvas (Module.canvas, else the element #screen), which is black: new, or
// cleared by PageClearCanvas; false when the page has no canvas with a 2D context.
bool PageOpenCanvas();
// Clears the canvas to black, as the screen looks once the program has given it back.
void PageClearCanvas();
// Copies the rectangle [x, x + w) x [y, y + h) of a 640 x 480 RGBA image onto the canvas.
void PagePutImage(const uint32_t* rgba, int x, int y, int w, int h);
// Maps a point in the page's client coordinates to the screen pixel under it (unclamped).
void PageToScreen(int clientX, int clientY, int& x, int& y);
// Shows or hides the system cursor over the canvas.
void PageShowSystemCursor(bool shown);
// Enters full screen, or leaves it; only honoured inside a key or mouse event.
void PageToggleFullScreen();

// Sleeps up to ms milliseconds (negative: until woken) and gives the page its turn; PageWake ends
// the sleep early.
void PageWait(int ms);
// Ends a PageWait in progress once the current event handler has returned.
void PageWake();

// What the program is waiting for, published as Module.progress for the page and its tests.
enum class PageWaitKind : uint8_t { kBusy, kPointer, kDelay, kKey };
// Publishes the wait the device enters, and whether the canvas shows the screen as it is.
void PageNoteWait(PageWaitKind kind, bool settled);
// Counts a finished millisecond wait.
void PageNoteDelayDone();
// Counts a key handed to the program.
void PageNoteKeyRead();
// Marks the page ready: the program first waits for the user, its screen shown.
void PageNoteReady();
// Hands standard output to the page.
void PageWriteOutput(const char* text, size_t length);
// Tells the page that the program has ended with the exit code.
void PageNoteEnd(int code);
// Tells the page where the program is, in words (and in the words for a touch screen), the report
// rows of the screen it shows (one a line) and that screen's short name ("circle", ...; empty
// outside the analysis screens).
void PageNoteScreen(std::string_view words, std::string_view touchWords, std::string_view rows,
                    std::string_view screen);
// Waits until the page asks for another run.
void PageWaitForRunAgain();

}  // namespace twosets
