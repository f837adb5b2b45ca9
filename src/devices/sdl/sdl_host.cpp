// The SDL host: puts the window device's picture into SDL's window surface (no OpenGL), scaled as
// the layout says with black bars, and sleeps in SDL's event wait until input comes.
#include "devices/sdl/sdl_host.h"

#include <SDL.h>

#ifdef _WIN32
#include <cstdlib>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "devices/common/sharp_scale.h"
#include "devices/sdl/abrupt_end.h"
#include "devices/sdl/renderer_picture.h"
#include "devices/sdl/video_start.h"
#include "devices/sdl/window_icon.h"
#include "devices/sdl/x11_quirks.h"

namespace twosets {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> interruptsNoted{0};
// The event that wakes the host's event wait from another thread (the interrupt watch, a
// console's thread), 0 while SDL's events are not running: SDL may not be asked to queue an event
// while it starts or stops them. Never freed, so that a late interrupt finds it whole.
std::mutex& wakeLock = *new std::mutex;
uint32_t wakeEvent = 0;

// The same for the host's own sleep on the window system (x11_event_wait.cpp): a pipe that a
// byte makes readable, made once and never closed. -1 where there is none.
int wakePipe[2] = {-1, -1};

// Wakes the event wait, from any thread.
void WakeEventWait() {
  const std::lock_guard<std::mutex> lock(wakeLock);
  if (wakeEvent == 0) return;
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = wakeEvent;
  SDL_PushEvent(&event);
#ifndef _WIN32
  if (wakePipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], "", 1);  // full: already awake
  }
#endif
}

// Lets other threads wake the event wait, or no longer (type 0), as SDL's events start and stop.
void SetWakeEvent(uint32_t type) {
  const std::lock_guard<std::mutex> lock(wakeLock);
  wakeEvent = type;
#ifndef _WIN32
  if (type != 0 && wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (const int fd : wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
#endif
}

// Empties the wake pipe once its byte has ended a sleep.
void DrainWakePipe() {
#ifndef _WIN32
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
#endif
}

// The break's own "^C" and exit code, at once: plain writes and _exit, which wait for no lock the
// program's own thread may hold. A failed write changes nothing.
[[noreturn]] void EndAtSecondInterrupt() {
  static constexpr char kCaretC[] = "^C\n";
  NoteAbruptEnd(UserVerb::kInterrupt);
#ifdef _WIN32
  std::fputs(kCaretC, stdout);
  std::fflush(stdout);
  std::_Exit(255);
#else
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kCaretC, sizeof kCaretC - 1);
  _exit(255);
#endif
}

uint8_t ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// SDL's name of a key, in the device's words.
HostKey KeyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::kEnter;
    case SDLK_BACKSPACE:
      return HostKey::kBackspace;
    case SDLK_ESCAPE:
      return HostKey::kEscape;
    case SDLK_c:
      return HostKey::kC;
    case SDLK_PAUSE:
      return HostKey::kPause;
    case SDLK_F9:
      return HostKey::kF9;
    case SDLK_F11:
      return HostKey::kF11;
    case SDLK_F12:
      return HostKey::kF12;
    case SDLK_PRINTSCREEN:
      return HostKey::kPrintScreen;
    default:
      return HostKey::kOther;
  }
}

// Black around the picture, and only there: the picture covers the rest at once, and a large
// window's first frame is mostly the time its pixels take to be written.
void FillBars(SDL_Surface* surface, const PictureLayout& layout, uint32_t black) {
  const int x0 = std::clamp(layout.offsetX, 0, surface->w);
  const int x1 = std::clamp(layout.offsetX + layout.width, 0, surface->w);
  const int y0 = std::clamp(layout.offsetY, 0, surface->h);
  const int y1 = std::clamp(layout.offsetY + layout.height, 0, surface->h);
  const SDL_Rect bars[] = {{0, 0, surface->w, y0},
                           {0, y1, surface->w, surface->h - y1},
                           {0, y0, x0, y1 - y0},
                           {x1, y0, surface->w - x1, y1 - y0}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
}

// Writes the picture's rectangle into a 32-bit surface at the layout's whole-number scale.
void Render(SDL_Surface* surface, const PictureLayout& layout, const ComposedPicture& picture,
            const uint32_t (&colours)[16], const ScreenRect& rect) {
  const int s = layout.wholeScale;
  const int begin = std::clamp(layout.offsetX + rect.x * s, 0, surface->w);
  const int end = std::clamp(layout.offsetX + (rect.x + rect.w) * s, 0, surface->w);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const uint32_t* first = nullptr;
    for (int dy = 0; dy < s; ++dy) {
      const int sy = layout.offsetY + y * s + dy;
      if (sy < 0 || sy >= surface->h) continue;
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(sy) * surface->pitch);
      if (first != nullptr) {  // the rows of one screen row are alike
        std::memcpy(row + begin, first + begin, static_cast<size_t>(end - begin) * sizeof *row);
        continue;
      }
      first = row;
      uint32_t pixels[kScreenWidth];
      picture.RowPixels(y, rect.x, rect.x + rect.w, colours, pixels);
      for (int x = rect.x; x < rect.x + rect.w; ++x) {
        const uint32_t colour = pixels[x - rect.x];
        const int sx = layout.offsetX + x * s;
        for (int dx = 0; dx < s; ++dx) {
          if (sx + dx >= 0 && sx + dx < surface->w) row[sx + dx] = colour;
        }
      }
    }
  }
}

// The rectangle of the picture through the sharp scaler, into a 32-bit surface.
void Scale(SDL_Surface* surface, const PictureLayout& layout, const ComposedPicture& picture,
           const uint32_t (&colours)[16], const ScreenRect& rect) {
  const ScreenRowSource source = [&](int y, int x0, int x1, uint32_t* out) {
    picture.RowPixels(y, x0, x1, colours, out);
  };
  ScaleToSpace(layout, rect, source, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4,
               surface->w, surface->h);
}

// Whether the host can write the surface: 32-bit pixels of 8-bit channels, which SDL_MapRGB
// places, or another depth, which SDL converts to.
bool Writable(const SDL_Surface& surface) {
  return surface.format->BytesPerPixel != 4 ||
         SDL_PIXELLAYOUT(surface.format->format) == SDL_PACKEDLAYOUT_8888;
}

// The whole picture through a 32-bit image of the window's size that SDL converts: for surfaces
// of another depth.
void PutConverted(SDL_Window* window, SDL_Surface* surface, const PictureLayout& layout,
                  const ComposedPicture& picture) {
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
  if (image == nullptr) return;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = kPalette[i];
  SDL_FillRect(image, nullptr, 0);
  Scale(image, layout, picture, colours, {0, 0, kScreenWidth, kScreenHeight});
  SDL_BlitSurface(image, nullptr, surface, nullptr);
  SDL_FreeSurface(image);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

SdlHost::SdlHost() : renderer_(std::make_unique<RendererPicture>()) {}

SdlHost::~SdlHost() {
  Close();
  SDL_Quit();
}

void SdlHost::NoteInterrupt() {
  // The first waits for the program's next key read, as a break does; a second one means the
  // user wants out now, wherever the program is (a point entry reads no key).
  if (interruptsNoted.fetch_add(1) > 0) EndAtSecondInterrupt();
  NoteBreakKey();
}

void SdlHost::NoteBreakKey() {
  interrupted = true;
  WakeEventWait();
}

bool SdlHost::Open() {
  if (window_ != nullptr) return true;
  std::string reason;
  if (!OpenWindow(reason)) {
    // The program writes its graphics error line; why goes beside it.
    std::fprintf(stderr, "twosets: %s\n", reason.c_str());
    return false;
  }
  return true;
}

bool SdlHost::OpenWindow(std::string& reason) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is a break key, not a quit request
  // Above the environment too: through OpenGL SDL would create its window anew, which the window
  // watch takes for the window's end, and spend 90 MB and 100 ms on a software rasteriser.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL 3 (under sdl2-compat) takes the buttons through XInput 2, which no sent release reaches
  // (ReleaseButtonsInWindowSystem); X's core events, which SDL 2 takes, are all the program needs.
  SDL_SetHint("SDL_VIDEO_X11_XINPUT2", "0");
  IgnoreStaleWindowErrors();
  if (!StartVideo(reason)) return false;
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (x11) EndOnDisplayLoss();
  int width = kScreenWidth;
  int height = kScreenHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // Sized by the scaling rule as the device starts, with the fit allowed.
    const PictureLayout fits = ChooseLayout(usable.w, usable.h, false);
    width = fits.width;
    height = fits.height;
  }
  // An ASCII title first: SDL's X11 start-up leaks the one the C locale cannot convert. Hidden
  // until the way to show the picture is found: a renderer may make the window anew.
  const auto create = [&] {
    window_ =
        SDL_CreateWindow("TwoSets", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) return true;
    reason = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  };
  if (!create()) return false;
  // The window's surface is the light path; where SDL has none for this display (an X screen
  // of 8 or 30 bits, too little memory) a renderer may still show the picture.
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  std::string noSurface = surface == nullptr ? SDL_GetError() : "";
  if (surface != nullptr && !Writable(*surface)) {
    // SDL 3 (under sdl2-compat) gives a 30-bit X screen a surface of 10-bit channels, into which
    // it maps every colour as black. A window that had a surface takes no renderer: a new one.
    noSurface = std::string("SDL cannot fill a surface of ") +
                SDL_GetPixelFormatName(surface->format->format);
    SDL_DestroyWindow(window_);
    if (!create()) return false;
    surface = nullptr;
  }
  if (surface == nullptr) {
    std::string noRenderer;
    TolerateXErrors(true);
    const bool created = renderer_->Create(window_, noRenderer);
    TolerateXErrors(false);
    if (!created) {
      reason = "the window can show no picture: " + noSurface + "; no renderer works (" +
               noRenderer + ")";
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
  }
  ShowTitle();
  SetWindowIcon(window_);
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  // Before the window shows: SDL 3 takes the window system's events while it waits for the window
  // to appear, and a key pressed as soon as it does would come without its raw events.
  if (x11) WatchWindow(window_);
  SDL_ShowWindow(window_);
  // Only now: an interrupt before the window is taken from the flag at the first wait.
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ != static_cast<uint32_t>(-1)) SetWakeEvent(wakeEvent_);
  return true;
}

void SdlHost::Close() {
  if (window_ == nullptr) return;
  SetWakeEvent(0);
  UnwatchWindow();
  renderer_->Destroy();
  ownFullScreen_ = false;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int64_t SdlHost::NowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

void SdlHost::WriteOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void SdlHost::SaveScreenshot(std::span<const uint8_t> screen) {
  if (onScreenshot) onScreenshot(screen);
}

void SdlHost::SetTitle(std::string_view title) {
  // What to do next matters more than where the last picture went: a new title ends the note.
  if (title != title_) note_.clear();
  title_ = title;
  ShowTitle();
}

void SdlHost::ShowNote(std::string_view note) {
  // Long enough to read a path, short enough not to hide what to do next for long.
  constexpr int64_t kNoteMs = 5000;
  try {
    note_ = "TwoSets — ";
    note_.append(note);
  } catch (const std::bad_alloc&) {
    note_.clear();  // out of memory the title stays; standard error has the line
    return;
  }
  noteEndsMs_ = NowMs() + kNoteMs;
  ShowTitle();
}

void SdlHost::EndNoteWhenDue() {
  if (note_.empty() || NowMs() < noteEndsMs_) return;
  note_.clear();
  ShowTitle();
}

void SdlHost::ShowTitle() {
  if (window_ == nullptr) return;
  const char* const shown = note_.empty() ? title_.c_str() : note_.c_str();
  if (!NameWindowInUtf8(window_, shown)) SDL_SetWindowTitle(window_, shown);
}

void SdlHost::ShowSystemCursor(bool shown) {
  if (window_ != nullptr) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::ToggleFullScreen() {
  if (window_ == nullptr) return;
  if (ownFullScreen_ || !FullScreenByWindowManager(window_)) return ToggleOwnFullScreen();
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

SDL_Surface* SdlHost::Surface() {
  // SDL computes a surface's size in an int, which overflows past 2 GiB (a window of 30000 x
  // 30000): a negative size goes to malloc. Such a window has no surface.
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (int64_t{width} * height * 4 > INT32_MAX) return nullptr;
  return SDL_GetWindowSurface(window_);
}

void SdlHost::ToggleOwnFullScreen() {
  // With nobody to ask, the window itself covers its display, and gets its place back after.
  if (ownFullScreen_) {
    ownFullScreen_ = false;
    SDL_SetWindowPosition(window_, placeX_, placeY_);
    SDL_SetWindowSize(window_, placeW_, placeH_);
    return;
  }
  SDL_Rect display;
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) return;
  SDL_GetWindowPosition(window_, &placeX_, &placeY_);
  SDL_GetWindowSize(window_, &placeW_, &placeH_);
  ownFullScreen_ = true;
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
}

void SdlHost::Space(int& width, int& height) {
  width = 1;
  height = 1;
  if (window_ == nullptr) return;
  if (renderer_->Active()) return renderer_->Space(width, height);
  SDL_Surface* surface = Surface();
  if (surface == nullptr) {
    // Lost for now (a window too large for memory): input still maps as the window is laid
    // out, and the surface comes back at the next size that fits.
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  } else {
    width = surface->w;
    height = surface->h;
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void SdlHost::ToSpace(int windowX, int windowY, int& x, int& y) {
  // Event positions are in window units; the picture is laid out in the surface's pixels.
  int windowW = 0;
  int windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  int spaceW = 1;
  int spaceH = 1;
  Space(spaceW, spaceH);
  x = windowW > 0 ? static_cast<int>(int64_t{windowX} * spaceW / windowW) : windowX;
  y = windowH > 0 ? static_cast<int>(int64_t{windowY} * spaceH / windowH) : windowY;
}

void SdlHost::FollowPointer() {
  // The window system sends no motion when a window moves or changes size under a pointer at
  // rest, and a motion it sent before the change (as full screen came and went) is mapped as the
  // window is after it: the program's pointer would stay off the real one until the hand moves.
  int pointerX = 0;
  int pointerY = 0;
  if (!PointerInWindowSystem(window_, pointerX, pointerY)) {
    if (SDL_GetMouseFocus() != window_) return;
    int windowX = 0;
    int windowY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    SDL_GetWindowPosition(window_, &windowX, &windowY);
    pointerX -= windowX;
    pointerY -= windowY;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (pointerX < 0 || pointerY < 0 || pointerX >= width || pointerY >= height) return;
  int x = 0;
  int y = 0;
  ToSpace(pointerX, pointerY, x, y);
  input_->PointerFound(x, y);
}

void SdlHost::Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
                  const PictureLayout& layout, bool withBars) {
  if (renderer_->Active()) return renderer_->Put(picture, rects, count, layout, withBars);
  SDL_Surface* surface = Surface();
  if (surface == nullptr) return;
  if (surface->format->BytesPerPixel != 4) {
    PutConverted(window_, surface, layout, picture);
    return;
  }
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(kPalette[i] >> 16),
                            static_cast<Uint8>(kPalette[i] >> 8), static_cast<Uint8>(kPalette[i]));
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (withBars) FillBars(surface, layout, colours[0]);
  for (int i = 0; i < count; ++i) {
    if (layout.wholeScale != 0) {
      Render(surface, layout, picture, colours, rects[i]);
    } else {
      Scale(surface, layout, picture, colours, rects[i]);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const bool whole =
      withBars || (count == 1 && rects[0].w == kScreenWidth && rects[0].h == kScreenHeight);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  SDL_Rect updates[2];
  const int n = std::min(count, 2);
  const SDL_Rect bounds{0, 0, surface->w, surface->h};
  for (int i = 0; i < n; ++i) {
    const SpaceRect r = ScaledBounds(layout, rects[i], surface->w, surface->h);
    const SDL_Rect wanted{r.x, r.y, r.w, r.h};
    if (!SDL_IntersectRect(&wanted, &bounds, &updates[i])) updates[i] = SDL_Rect{0, 0, 1, 1};
  }
  SDL_UpdateWindowSurfaceRects(window_, updates, n);
}

bool SdlHost::Handle(const SDL_Event& event) {
  WindowInput& input = *input_;
  int x = 0;
  int y = 0;
  switch (event.type) {
    case SDL_QUIT:
      input.Closed();
      return true;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input.Closed();
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          input.FocusLost();
          ReleaseButtonsInWindowSystem(window_);
          return true;
        case SDL_WINDOWEVENT_MOVED:
          FollowPointer();
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          FollowPointer();
          input.PictureLost();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          input.PictureLost();
          return true;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      ToSpace(event.motion.x, event.motion.y, x, y);
      input.PointerMoved(x, y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint8_t bit = ButtonBit(event.button.button);
      if (bit == 0) return false;
      ToSpace(event.button.x, event.button.y, x, y);
      input.ButtonChanged(bit, event.type == SDL_MOUSEBUTTONDOWN, x, y);
      return true;
    }
    case SDL_KEYDOWN: {
      const Uint16 mod = event.key.keysym.mod;
      const uint8_t modifiers = static_cast<uint8_t>(((mod & KMOD_CTRL) != 0 ? kCtrlHeld : 0) |
                                                     ((mod & KMOD_ALT) != 0 ? kAltHeld : 0));
      const bool repeat = event.key.repeat != 0 && !LastKeyPressWasNew();
      return input.KeyPressed(KeyOf(event.key.keysym.sym), modifiers, repeat);
    }
    case SDL_SYSWMEVENT:
      NoteWindowSystemEvent(event);
      NoteRawKeyEvent(event);
      return false;
    case SDL_TEXTINPUT: {
      // Printable ASCII only: other characters have no glyph the console can echo faithfully.
      bool typed = false;
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (ch >= 0x20 && ch < 0x7F) {
          input.TextTyped(static_cast<char>(ch));
          typed = true;
        }
      }
      return typed;
    }
    default:
      return event.type == wakeEvent_;  // woken from another thread
  }
}

bool SdlHost::PollAll() {
  // One read of the window system's queue, then what SDL holds: SDL_PollEvent would read it
  // again for every event, and once more to find it empty.
  SDL_PumpEvents();
  return TakeQueued();
}

bool SdlHost::TakeQueued() {
  bool input = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    input = Handle(event) || input;
  }
  if (interrupted.exchange(false)) {
    input_->BreakNoted();
    input = true;
  }
  // Destroyed by another client, the window is as good as closed.
  if (WindowLost()) input_->Closed();
  return input;
}

void SdlHost::Wait(int64_t deadlineMs, WaitKind, bool) {
  if (window_ == nullptr || input_ == nullptr) return;
  EndNoteWhenDue();
  // A note ends on time while the program waits for input; the device waits again after.
  if (!note_.empty() && (deadlineMs == kForever || noteEndsMs_ < deadlineMs)) {
    deadlineMs = noteEndsMs_;
  }
  const int64_t left = deadlineMs == kForever ? 0 : deadlineMs - NowMs();
  if (deadlineMs != kForever && left <= 0) {
    PollAll();
    return;
  }
  // SDL's wait reads the window system's queue first and returns at once when input is pending:
  // only what SDL holds already is taken before it, without a read of its own.
  if (TakeQueued()) return;
  if (WaitForWindowSystem(
          window_, wakePipe[0],
          deadlineMs == kForever ? -1 : static_cast<int>(std::min<int64_t>(left, INT32_MAX)))) {
    DrainWakePipe();
    PollAll();
    EndNoteWhenDue();
    return;
  }
  SDL_Event event;
  int got = 0;
  if (deadlineMs == kForever) {
    got = SDL_WaitEvent(&event);
  } else {
    got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
  }
  if (got != 0) Handle(event);
  TakeQueued();  // the wait has just read the window system's queue
  EndNoteWhenDue();
}

}  // namespace twosets
