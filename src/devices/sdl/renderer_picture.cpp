// The picture through an SDL renderer: the composed rows written into a streaming texture of the
// screen's size, which the renderer scales (nearest pixel, so pixels stay sharp) into the layout.
#include "devices/sdl/renderer_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace twosets {

bool RendererPicture::Create(SDL_Window* window, std::string& reason) {
  Destroy();
  // Each driver in SDL's order, so that the reason names why each one failed.
  reason.clear();
  const int drivers = SDL_GetNumRenderDrivers();
  for (int i = 0; i < drivers && renderer_ == nullptr; ++i) {
    renderer_ = SDL_CreateRenderer(window, i, 0);
    if (renderer_ != nullptr) break;
    SDL_RendererInfo info;
    const char* name = SDL_GetRenderDriverInfo(i, &info) == 0 ? info.name : "?";
    reason += (reason.empty() ? "" : "; ") + std::string(name) + ": " + SDL_GetError();
  }
  if (renderer_ == nullptr) {
    if (reason.empty()) reason = "SDL has none";
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) {
    reason = SDL_GetError();
    Destroy();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void RendererPicture::Destroy() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

void RendererPicture::Space(int& width, int& height) const {
  width = 1;
  height = 1;
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void RendererPicture::Put(const ComposedPicture& picture, const PictureLayout& layout) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kScreenHeight; ++y) {
    picture.RowPixels(y, 0, kScreenWidth, kPalette,
                      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                  static_cast<ptrdiff_t>(y) * pitch));
  }
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{layout.offsetX, layout.offsetY, layout.width, layout.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace twosets
