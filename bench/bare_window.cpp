// twosets-bare-window: the least an SDL program can do to show a 640 x 480 framebuffer, as the
// floor that twosets is measured against. It shows the plot frame's axes and grid colours where
// twosets-xbench looks for them, then waits for the window to close.
//   twosets-bare-window surface    the window surface, framebuffer acceleration off (no OpenGL)
//   twosets-bare-window renderer   SDL's default renderer with a streaming texture
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace twosets::bench {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Grey everywhere, with white axes at row and column 29.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels(kWidth * kHeight, 0x555555);
  for (int x = 0; x < kWidth; ++x) pixels[29 * kWidth + x] = 0xFFFFFF;
  for (int y = 0; y < kHeight; ++y) pixels[y * kWidth + 29] = 0xFFFFFF;
  return pixels;
}

bool ShowOnSurface(SDL_Window* window, const std::vector<uint32_t>& picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.data()), kWidth, kHeight, 32,
                                         kWidth * 4, SDL_PIXELFORMAT_XRGB8888);
  if (image == nullptr) return false;
  SDL_BlitSurface(image, nullptr, surface, nullptr);
  SDL_FreeSurface(image);
  return SDL_UpdateWindowSurface(window) == 0;
}

bool ShowWithRenderer(SDL_Window* window, const std::vector<uint32_t>& picture) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return false;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (texture == nullptr) return false;
  SDL_UpdateTexture(texture, nullptr, picture.data(), kWidth * 4);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  return true;
}

int Main(int argc, char** argv) {
  const bool surface = argc < 2 || std::strcmp(argv[1], "surface") == 0;
  if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  const std::vector<uint32_t> picture = Picture();
  if (window == nullptr ||
      !(surface ? ShowOnSurface(window, picture) : ShowWithRenderer(window, picture))) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  for (;;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
    if (event.type == SDL_QUIT) break;
  }
  SDL_Quit();
  return 0;
}

}  // namespace
}  // namespace twosets::bench

int main(int argc, char** argv) { return twosets::bench::Main(argc, argv); }
