// The page side of the page host, in the page's own language: canvas, cursor, full screen,
// the wakeable wait and the progress signals (Module.progress, Module.onOutput, Module.onEnd).
#include "devices/browser/page.h"

#include <emscripten/emscripten.h>

#include <string_view>

namespace twosets {
namespace {

// clang-format off
// The program draws into Module.picture, a 640 x 480 canvas, when the page gives one (the page
// then scales it onto the canvas it shows, in Module.onPresent), else into the canvas itself.
// Both are black already: an opaque canvas starts black, and closing leaves it black, so that the
// first picture is the program's own and the page's start draws no black one at every scale.
EM_JS(int, JsOpenCanvas, (), {
  var canvas = Module.canvas || document.getElementById("screen");
  var picture = Module.picture || canvas;
  var context = picture && picture.getContext("2d", {alpha: false});
  if (!context) return 0;
  Module.canvas = canvas;
  Module.context = context;
  return 1;
});

EM_JS(void, JsClearCanvas, (), {
  if (!Module.context) return;
  Module.context.fillStyle = "#000";
  Module.context.fillRect(0, 0, 640, 480);
  if (Module.onPresent) Module.onPresent(0, 0, 640, 480);
});

// The image is a view on the program's memory, which never grows, so the view stays valid.
EM_JS(void, JsPutImage, (const uint32_t* rgba, int x, int y, int w, int h), {
  if (!Module.context) return;
  if (!Module.image || Module.imageAt !== rgba) {
    Module.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640);
    Module.imageAt = rgba;
  }
  Module.context.putImageData(Module.image, 0, 0, x, y, w, h);
  if (Module.onPresent) Module.onPresent(x, y, w, h);
});

EM_JS(void, JsToScreen, (int clientX, int clientY, int* out), {
  var r = Module.canvas ? Module.canvas.getBoundingClientRect() : {left: 0, top: 0, width: 640, height: 480};
  HEAP32[out >> 2] = Math.floor((clientX - r.left) * 640 / (r.width || 640));
  HEAP32[(out >> 2) + 1] = Math.floor((clientY - r.top) * 480 / (r.height || 480));
});

EM_JS(void, JsShowSystemCursor, (int shown), {
  if (Module.canvas) Module.canvas.style.cursor = shown ? "" : "none";
});

EM_JS(void, JsToggleFullScreen, (), {
  var d = document;
  if (d.fullscreenElement) {
    d.exitFullscreen().catch(function() {});
  } else if (d.documentElement.requestFullscreen) {
    d.documentElement.requestFullscreen().catch(function() {});
  }
});

// The program sleeps in a promise that either the timer (none for a negative ms) or the next
// input settles.
EM_ASYNC_JS(void, JsWait, (int ms), {
  await new Promise(function(resolve) {
    var timer = ms >= 0 ? setTimeout(done, ms) : null;
    function done() {
      clearTimeout(timer);
      Module.wakeDevice = null;
      resolve();
    }
    Module.wakeDevice = done;
  });
});

// Settling the promise only queues the program's resumption, so waking inside an event is safe.
EM_JS(void, JsWake, (), {
  if (Module.progress) Module.progress.wait = "busy";
  if (Module.wakeDevice) Module.wakeDevice();
});

EM_JS(void, JsNoteWait, (int kind, int settled), {
  var p = Module.progress || (Module.progress = {delays: 0, keysRead: 0, ready: false, exitCode: null, runs: 1});
  p.wait = ["busy", "pointer", "delay", "key"][kind];
  p.settled = !!settled;
});

EM_JS(void, JsNoteDelayDone, (), {
  if (Module.progress) Module.progress.delays++;
});

EM_JS(void, JsNoteKeyRead, (), {
  if (Module.progress) Module.progress.keysRead++;
});

EM_JS(void, JsNoteReady, (), {
  performance.mark("twosets-ready");
  Module.progress.ready = true;
  if (Module.onReady) Module.onReady();
});

EM_JS(void, JsWriteOutput, (const char* text, size_t length), {
  var s = UTF8ToString(text, length);
  if (Module.onOutput) Module.onOutput(s); else console.log(s);
});

EM_JS(void, JsNoteEnd, (int code), {
  var p = Module.progress;
  p.wait = "ended";
  p.exitCode = code;
  if (Module.onEnd) Module.onEnd(code);
});
// The page hears of a screen once the program waits, as a screen reader should: the words and
// rows of that moment, not every row as it is written.
EM_JS(void, JsNoteScreen, (const char* words, size_t wordsLength, const char* touchWords,
                          size_t touchWordsLength, const char* rows, size_t rowsLength,
                          const char* screen, size_t screenLength), {
  Module.screenNote = [UTF8ToString(words, wordsLength), UTF8ToString(rows, rowsLength),
                       UTF8ToString(screen, screenLength),
                       UTF8ToString(touchWords, touchWordsLength)];
  if (Module.screenNoteQueued) return;
  Module.screenNoteQueued = true;
  queueMicrotask(function() {
    Module.screenNoteQueued = false;
    var n = Module.screenNote;
    if (Module.onScreen) Module.onScreen(n[0], n[1], n[2], n[3]);
  });
});

// The next run starts when the page calls Module.runAgain (its "Run again" button, or a session
// opened for the player); its progress starts afresh.
EM_ASYNC_JS(void, JsWaitForRunAgain, (), {
  await new Promise(function(resolve) { Module.runAgain = resolve; });
  Module.runAgain = null;
  Module.progress = {delays: 0, keysRead: 0, ready: false, exitCode: null, runs: (Module.progress ? Module.progress.runs : 0) + 1};
});
// clang-format on

}  // namespace

bool PageOpenCanvas() { return JsOpenCanvas() != 0; }

void PageClearCanvas() { JsClearCanvas(); }

void PagePutImage(const uint32_t* rgba, int x, int y, int w, int h) {
  if (w > 0 && h > 0) JsPutImage(rgba, x, y, w, h);
}

void PageToScreen(int clientX, int clientY, int& x, int& y) {
  int out[2] = {0, 0};
  JsToScreen(clientX, clientY, out);
  x = out[0];
  y = out[1];
}

void PageShowSystemCursor(bool shown) { JsShowSystemCursor(shown ? 1 : 0); }

void PageToggleFullScreen() { JsToggleFullScreen(); }

void PageWait(int ms) { JsWait(ms); }

void PageWake() { JsWake(); }

void PageNoteWait(PageWaitKind kind, bool settled) {
  JsNoteWait(static_cast<int>(kind), settled ? 1 : 0);
}

void PageNoteDelayDone() { JsNoteDelayDone(); }

void PageNoteKeyRead() { JsNoteKeyRead(); }

void PageNoteReady() { JsNoteReady(); }

void PageWriteOutput(const char* text, size_t length) { JsWriteOutput(text, length); }

void PageNoteEnd(int code) { JsNoteEnd(code); }

void PageNoteScreen(std::string_view words, std::string_view touchWords, std::string_view rows,
                    std::string_view screen) {
  JsNoteScreen(words.data(), words.size(), touchWords.data(), touchWords.size(), rows.data(),
               rows.size(), screen.data(), screen.size());
}

void PageWaitForRunAgain() { JsWaitForRunAgain(); }

}  // namespace twosets
