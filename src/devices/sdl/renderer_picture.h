// The picture through an SDL renderer and a streaming texture: for windows that SDL gives no
// surface (an X screen of depth 30, say).
#pragma once
#include <string>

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
  // Puts the whole picture at the layout, black around it.
  void Put(const ComposedPicture& picture, const PictureLayout& layout);

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace twosets
