// The picture through an SDL renderer and a streaming texture of the output's size: for windows
// that SDL gives no surface (an X screen of depth 30, say).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/common/window_host.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace twosets {

class RendererPicture {
 public:
  RendererPicture() = default;
  ~RendererPicture() { Destroy(); }
  RendererPicture(const RendererPicture&) = delete;
  RendererPicture& operator=(const RendererPicture&) = delete;

  // Makes a renderer of any kind that works for the window (SDL may create the window anew for
  // it); false, with SDL's reason, when none does.
  bool Create(SDL_Window* window, std::string& reason);
  void Destroy();
  bool Active() const { return renderer_ != nullptr; }
  // The size of the renderer's output, in pixels (at least 1 x 1).
  void Space(int& width, int& height) const;
  // Puts rectangles of the picture at the layout, through the same sharp scaler as the window's
  // surface; withBars: the whole picture, black around it.
  void Put(const ComposedPicture& picture, const ScreenRect* rects, int count,
           const PictureLayout& layout, bool withBars);

 private:
  // A texture of the output's size, or the one there is when the size is the same.
  bool MakeTexture();

  SDL_Renderer* renderer_ = nullptr;
  // The output's pixels, scaled here and copied one to one: a renderer's own scaling would make
  // the pixels of a fit uneven.
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace twosets
