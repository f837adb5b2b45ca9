// The SDL device: presents the video memory in a window through SDL's window surface (no OpenGL),
// scaled by whole numbers with black bars, with the pointer drawn over it; blocks in SDL's event
// wait whenever the program has nothing to react to.
#include "devices/sdl/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/common/pointer_image.h"
#include "devices/sdl/display_loss.h"
#include "devices/sdl/window_icon.h"
#include "platform/program_exit.h"

namespace twosets {
namespace {

constexpr int kFrameMs = 16;
// Idle waits end early on any input, so their length costs no latency, only wake-ups.
constexpr int kIdleWaitMs = 100;
constexpr int kKeyWaitMs = 100;

volatile std::sig_atomic_t interrupted = 0;

struct Layout {
  int scale;
  int offsetX;
  int offsetY;
};

Layout LayoutFor(int width, int height) {
  const int scale = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
  return {scale, (width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2};
}

uint64_t NowMs() { return SDL_GetTicks64(); }

// Starts SDL's video in the C locale. SDL opens the X input method in the environment's locale,
// and for a UTF-8 locale Xlib then parses its whole Compose table (some 5,700 lines, about 10 ms
// at every start); the C locale's table still composes every printable ASCII character, dead keys
// included, and nothing else reaches the program.
int InitVideoInCLocale() {
#ifdef _WIN32
  return SDL_InitSubSystem(SDL_INIT_VIDEO);  // no X input method to open
#else
  const char* lcAll = std::getenv("LC_ALL");
  const std::string saved = lcAll != nullptr ? lcAll : "";
  setenv("LC_ALL", "C", 1);
  const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (lcAll != nullptr) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  return result;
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

// Writes the screen rectangle [x0, x1) x [y0, y1), with the pointer over it, into a 32-bit
// surface at the layout's scale.
void Render(SDL_Surface* surface, const Layout& layout, const VideoMemory& video,
            const uint32_t (&colours)[16], int x0, int y0, int x1, int y1, bool pointerShown,
            int pointerX, int pointerY) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kScreenWidth);
  y1 = std::min(y1, kScreenHeight);
  const int s = layout.scale;
  const int begin = std::clamp(layout.offsetX + x0 * s, 0, surface->w);
  const int end = std::clamp(layout.offsetX + x1 * s, 0, surface->w);
  for (int y = y0; y < y1; ++y) {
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
      const char* pointerRow = nullptr;
      if (pointerShown && y >= pointerY && y < pointerY + kPointerHeight) {
        pointerRow = kPointerImage[y - pointerY];
      }
      for (int x = x0; x < x1; ++x) {
        uint32_t colour = colours[video.At(x, y) & 15];
        if (pointerRow != nullptr && x >= pointerX && x < pointerX + kPointerWidth) {
          const char p = pointerRow[x - pointerX];
          if (p == 'X') colour = colours[0];
          if (p == '.') colour = colours[15];
        }
        const int sx = layout.offsetX + x * s;
        for (int dx = 0; dx < s; ++dx) {
          if (sx + dx >= 0 && sx + dx < surface->w) row[sx + dx] = colour;
        }
      }
    }
  }
}

}  // namespace

SdlDevice::SdlDevice() = default;

SdlDevice::~SdlDevice() {
  CloseScreen();
  SDL_Quit();
}

void SdlDevice::NoteInterrupt() { interrupted = 1; }

bool SdlDevice::OpenScreen() {
  if (window_ != nullptr) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is a break key, not a quit request
  // Above the environment too: through OpenGL SDL would create its window anew, which the window
  // watch takes for the window's end, and spend 90 MB and 100 ms on a software rasteriser.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Before SDL starts: SDL keeps the handler it finds and puts it back for its last requests.
  IgnoreStaleWindowErrors();
  if (InitVideoInCLocale() != 0) return false;
  // Without a display SDL falls back to drawing into nothing; that is no graphics hardware.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (std::strcmp(driver, "x11") == 0) HandleDisplayLoss();
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  }
  window_ = SDL_CreateWindow("TwoSets", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SetWindowIcon(window_);
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  if (std::strcmp(driver, "x11") == 0) WatchWindow(window_);
  video_.pixels.fill(0);
  fullRedraw_ = true;
  // The first picture is the program's own, at its first wait, with no frame to wait for: a
  // black one presented here would hold it back by the frame limit.
  lastPresentMs_ = NowMs() - kFrameMs;
  lastPictureMs_ = lastPresentMs_;
  return true;
}

void SdlDevice::CloseScreen() {
  if (window_ == nullptr) return;
  UnwatchWindow();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDevice::WriteOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool SdlDevice::TakeBreak() {
  if (interrupted != 0) {
    interrupted = 0;
    breakNoted_ = true;
  }
  const bool noted = breakNoted_;
  breakNoted_ = false;
  return noted;
}

void SdlDevice::Pump(int timeoutMs) {
  if (window_ == nullptr) return;
  SDL_Event event;
  if (timeoutMs > 0) {
    if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) Handle(event);
  }
  while (SDL_PollEvent(&event) != 0) Handle(event);
  // Destroyed by another client, the window is as good as closed.
  if (WindowLost()) Exit(255);
}

void SdlDevice::PushPointer(bool buttonChange, int windowX, int windowY) {
  lastWindowX_ = windowX;
  lastWindowY_ = windowY;
  // Event positions are in window units; the image is laid out in the surface's pixels.
  int windowW = 0;
  int windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || windowW <= 0 || windowH <= 0) return;
  const Layout layout = LayoutFor(surface->w, surface->h);
  const int64_t px = static_cast<int64_t>(windowX) * surface->w / windowW;
  const int64_t py = static_cast<int64_t>(windowY) * surface->h / windowH;
  const auto toScreen = [&](int64_t p, int offset) {
    const int64_t d = p - offset;
    return static_cast<int>(d >= 0 ? d / layout.scale : (d - layout.scale + 1) / layout.scale);
  };
  pointer_.Push(
      {buttonChange, toScreen(px, layout.offsetX), toScreen(py, layout.offsetY), buttons_});
}

void SdlDevice::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  fullRedraw_ = true;
}

void SdlDevice::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Exit(255);
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Exit(255);
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          // A button held while the focus or the window goes counts as released.
          if (buttons_ != 0) {
            buttons_ = 0;
            PushPointer(true, lastWindowX_, lastWindowY_);
            ReleaseButtonsInWindowSystem(window_);
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          fullRedraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      PushPointer(false, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      buttons_ = static_cast<uint8_t>(buttons_ | ButtonBit(event.button.button));
      PushPointer(true, event.button.x, event.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      buttons_ = static_cast<uint8_t>(buttons_ & ~ButtonBit(event.button.button));
      PushPointer(true, event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = event.key.keysym.sym;
      const Uint16 mod = event.key.keysym.mod;
      const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
      if ((enter && (mod & KMOD_ALT) != 0) || sym == SDLK_F11) {
        if (event.key.repeat == 0) ToggleFullScreen();
      } else if ((mod & KMOD_CTRL) != 0 && (sym == SDLK_c || sym == SDLK_PAUSE)) {
        breakNoted_ = true;
      } else if (enter) {
        keys_.push_back({KeyKind::kEnter, 0});
      } else if (sym == SDLK_BACKSPACE) {
        keys_.push_back({KeyKind::kBackspace, 0});
      } else if (sym == SDLK_ESCAPE) {
        keys_.push_back({KeyKind::kEscape, 0});
      }
      break;
    }
    case SDL_SYSWMEVENT:
      NoteWindowSystemEvent(event);
      break;
    case SDL_TEXTINPUT:
      // Printable ASCII only: other characters have no glyph the console can echo faithfully.
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (ch >= 0x20 && ch < 0x7F) keys_.push_back({KeyKind::kChar, static_cast<char>(ch)});
      }
      break;
    default:
      break;
  }
}

bool SdlDevice::PointerChanged() const {
  return driver_.PointerShown() != shownPointer_ ||
         (shownPointer_ && (driver_.X() != shownPointerX_ || driver_.Y() != shownPointerY_));
}

int SdlDevice::MsUntilPresent() const {
  const bool pointerChanged = PointerChanged();
  const bool pictureChanged = video_.changed || fullRedraw_;
  if (!pictureChanged && !pointerChanged) return kIdleWaitMs;
  // A new picture waits out a frame from the last picture only: a pointer frame just before it
  // (the pointer moved, then the button went down) never holds a click's disc back.
  const uint64_t since = NowMs() - (pictureChanged ? lastPictureMs_ : lastPresentMs_);
  return since >= kFrameMs ? 0 : static_cast<int>(kFrameMs - since);
}

void SdlDevice::PresentIfDue() {
  if (window_ != nullptr && MsUntilPresent() == 0) Present();
}

void SdlDevice::Present() {
  const bool newPicture = fullRedraw_ || video_.changed;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const Layout layout = LayoutFor(surface->w, surface->h);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(kPalette[i] >> 16),
                            static_cast<Uint8>(kPalette[i] >> 8), static_cast<Uint8>(kPalette[i]));
  }
  const bool pointer = driver_.PointerShown();
  const int px = driver_.X();
  const int py = driver_.Y();
  if (surface->format->BytesPerPixel != 4) {
    // An unusual surface: render into a 32-bit one and let SDL convert and scale it.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                        SDL_PIXELFORMAT_XRGB8888);
    if (image == nullptr) return;
    uint32_t imageColours[16];
    for (int i = 0; i < 16; ++i) imageColours[i] = kPalette[i];
    Render(image, {1, 0, 0}, video_, imageColours, 0, 0, kScreenWidth, kScreenHeight, pointer, px,
           py);
    SDL_FillRect(surface, nullptr, colours[0]);
    SDL_Rect target{layout.offsetX, layout.offsetY, kScreenWidth * layout.scale,
                    kScreenHeight * layout.scale};
    SDL_BlitScaled(image, nullptr, surface, &target);
    SDL_FreeSurface(image);
    SDL_UpdateWindowSurface(window_);
  } else {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool whole = fullRedraw_ || video_.changed;
    if (fullRedraw_) SDL_FillRect(surface, nullptr, colours[0]);
    if (whole) {
      Render(surface, layout, video_, colours, 0, 0, kScreenWidth, kScreenHeight, pointer, px, py);
    } else {
      // Only the pointer moved: redraw where it was and where it is.
      Render(surface, layout, video_, colours, shownPointerX_, shownPointerY_,
             shownPointerX_ + kPointerWidth, shownPointerY_ + kPointerHeight, pointer, px, py);
      Render(surface, layout, video_, colours, px, py, px + kPointerWidth, py + kPointerHeight,
             pointer, px, py);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const auto rect = [&](int x, int y) {
        return SDL_Rect{layout.offsetX + x * layout.scale, layout.offsetY + y * layout.scale,
                        kPointerWidth * layout.scale, kPointerHeight * layout.scale};
      };
      SDL_Rect rects[2] = {rect(shownPointerX_, shownPointerY_), rect(px, py)};
      for (SDL_Rect& r : rects) {
        SDL_Rect clipped;
        SDL_Rect bounds{0, 0, surface->w, surface->h};
        if (!SDL_IntersectRect(&r, &bounds, &clipped)) clipped = SDL_Rect{0, 0, 1, 1};
        r = clipped;
      }
      SDL_UpdateWindowSurfaceRects(window_, rects, 2);
    }
  }
  video_.changed = false;
  fullRedraw_ = false;
  shownPointer_ = pointer;
  shownPointerX_ = px;
  shownPointerY_ = py;
  lastPresentMs_ = NowMs();
  if (newPicture) lastPictureMs_ = lastPresentMs_;
}

void SdlDevice::SyncSystemCursor() {
  const bool hide = driver_.PointerShown();
  if (hide != cursorHidden_) {
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    cursorHidden_ = hide;
  }
}

void SdlDevice::CallMouseDriver(MouseRegisters& regs) {
  const uint16_t function = regs.AX;
  if (function == 3) {
    Pump(0);
    // Nothing to report and nothing the program would act on: sleep until input arrives.
    if (QueryMaySleep(pointer_, driver_)) {
      PresentIfDue();
      Pump(std::min(kIdleWaitMs, std::max(MsUntilPresent(), 1)));
    }
    pointer_.ApplyForQuery(driver_);
  }
  driver_.Call(regs);
  if (function == 1 || function == 2 || function == 0) SyncSystemCursor();
  if (function == 3) PresentIfDue();
}

Key SdlDevice::ReadKey() {
  for (;;) {
    Pump(0);
    if (TakeBreak()) return {KeyKind::kBreak, 0};
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    pointer_.ApplyAll(driver_);  // nobody polls the mouse during a key wait
    PresentIfDue();
    Pump(std::min(kKeyWaitMs, std::max(MsUntilPresent(), 1)));
  }
}

void SdlDevice::Delay(int ms) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    Pump(0);
    PresentIfDue();
    const uint64_t now = NowMs();
    if (now >= deadline) break;
    const int remaining = static_cast<int>(deadline - now);
    Pump(std::min(remaining, std::max(MsUntilPresent(), 1)));
  }
  pointer_.ApplyAll(driver_);
}

}  // namespace twosets
