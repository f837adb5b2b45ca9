// The picture through an SDL renderer: the sharp scaler writes the changed rectangles into a
// streaming texture of the output's size, which the renderer copies one to one.
#include "devices/sdl/renderer_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "devices/common/sharp_scale.h"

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
  // A texture of the output's size, made here so that a renderer that cannot show the picture
  // fails before the window opens.
  if (!MakeTexture()) {
    reason = SDL_GetError();
    Destroy();
    return false;
  }
  return true;
}

bool RendererPicture::MakeTexture() {
  int width = 1;
  int height = 1;
  Space(width, height);
  if (texture_ != nullptr && width == textureWidth_ && height == textureHeight_) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  textureWidth_ = 0;
  textureHeight_ = 0;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (texture_ == nullptr) return false;
  textureWidth_ = width;
  textureHeight_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

void RendererPicture::Destroy() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = 0;
  textureHeight_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
}

void RendererPicture::Space(int& width, int& height) const {
  width = 1;
  height = 1;
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void RendererPicture::Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
                          const PictureLayout& layout, bool withBars) {
  const int oldWidth = textureWidth_;
  const int oldHeight = textureHeight_;
  // A new size: too large for the renderer, nothing is shown at it.
  if (!MakeTexture()) return;
  const int width = textureWidth_;
  const int height = textureHeight_;
  if (width != oldWidth || height != oldHeight) withBars = true;
  const ScreenRect whole{0, 0, kScreenWidth, kScreenHeight};
  if (withBars) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    rects = &whole;
    count = 1;
  }
  const ScreenRowSource source = [&](int y, int x0, int x1, uint32_t* out) {
    picture.RowPixels(y, x0, x1, kPalette, out);
  };
  for (int i = 0; i < count; ++i) {
    ScaleToSpace(layout, rects[i], source, pixels_.data(), width, width, height);
    const SpaceRect r =
        withBars ? SpaceRect{0, 0, width, height} : ScaledBounds(layout, rects[i], width, height);
    if (r.w <= 0 || r.h <= 0) continue;
    const SDL_Rect update{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(texture_, &update, pixels_.data() + static_cast<size_t>(r.y) * width + r.x,
                      width * 4);
  }
  // A renderer's back buffer is undefined after a present: the whole texture each time.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace twosets
