// The paced show: the virtual device's screen put through a window host whenever its clock moves
// on, after sleeping until real time has caught up with it.
#include "devices/virtual/paced_show.h"

#include "devices/common/layout.h"
#include "platform/program_exit.h"

namespace twosets {

PacedShow::PacedShow(WindowHost& host) : host_(host) { host_.Attach(*this); }

PacedShow::~PacedShow() { Close(); }

bool PacedShow::Open(VirtualDevice& device) {
  if (!open_ && !host_.Open()) return false;
  open_ = true;
  device_ = &device;
  fullRedraw_ = true;
  startMs_ = host_.NowMs();
  lastPresentMs_ = startMs_ - kFrameMs;
  device.onClock = [this](int64_t ms) { At(ms); };
  return true;
}

void PacedShow::Close() {
  if (device_ != nullptr) device_->onClock = nullptr;
  device_ = nullptr;
  if (open_) host_.Close();
  open_ = false;
}

bool PacedShow::KeyPressed(HostKey key, uint8_t modifiers, bool) {
  if (key == HostKey::kEscape || (key == HostKey::kC && (modifiers & kCtrlHeld) != 0)) {
    ended_ = true;
    return true;
  }
  return false;
}

bool PacedShow::Changed() const {
  const VirtualDevice& d = *device_;
  return fullRedraw_ || d.Screen().changed || d.PointerShown() != shownPointer_ ||
         (shownPointer_ && (d.PointerX() != shownX_ || d.PointerY() != shownY_));
}

void PacedShow::Present() {
  VirtualDevice& d = *device_;
  int width = 1;
  int height = 1;
  host_.Space(width, height);
  const ScreenRect whole{0, 0, kScreenWidth, kScreenHeight};
  host_.Put(ComposedPicture(d.Screen(), d.PointerShown(), d.PointerX(), d.PointerY()), &whole, 1,
            ChooseLayout(width, height, false), fullRedraw_);
  d.Video().changed = false;
  fullRedraw_ = false;
  shownPointer_ = d.PointerShown();
  shownX_ = d.PointerX();
  shownY_ = d.PointerY();
  lastPresentMs_ = host_.NowMs();
}

void PacedShow::At(int64_t ms) {
  const int64_t due = startMs_ + ms;
  for (;;) {
    host_.Poll();
    if (ended_) Exit(255);
    const int64_t now = host_.NowMs();
    // Behind the session's clock a new picture keeps to the frame; ahead of it, the screen is
    // shown as it stands before the wait.
    if (Changed() && (now < due || now >= lastPresentMs_ + kFrameMs)) Present();
    if (now >= due) return;
    host_.Wait(due, WaitKind::kDelay, !Changed());
  }
}

void PacedShow::HoldUntilEnded() {
  while (!ended_ && open_) {
    if (Changed()) Present();
    host_.Wait(WindowHost::kForever, WaitKind::kKey, true);
  }
}

}  // namespace twosets
