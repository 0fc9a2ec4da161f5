// The animated picture control: plays a GIF animation inside its rectangle
// on the table.
//
// A load (bytes, a file, a local or file: URL read through the loop, the
// saved "GIF" property, or a picture put into `AnimatedGIF`) scans the GIF
// and builds frame 1 at once; with `DelayAnimation` not 0 frames 2..N follow
// on a 20 ms timer of the loop, after which the animation timer starts by
// itself (unless `DelayAnimation` has bit 1). The animation timer is one
// timer per control: arming replaces it; each tick shows the next frame and
// re-arms with that frame's delay (at least `MinFrameDelay`). After `loops`
// passes the control goes blank and raises AnimationEnded, last, so its
// handler may reload the control or destroy it.
//
// The host (the window model) gives the control its Show and Hide events
// (from Visible), Resize (from Width and Height), the saved properties,
// container units, the mouse and its mode: the window's ambient user mode,
// asked at each use. The client's windows run their controls. Hosted by a
// designer (user mode false) the control builds frame 1 alone with no
// composite and keeps the GIF bytes for the saved "GIF" property, never
// arms a timer, ignores `Action`, mirrors frame 1 only, takes the picture's
// own size when a picture is put into `AnimatedGIF`, and paints a dotted
// frame over its whole area. The control paints its own 32-bit surface in
// its size in pixels; `paintBackground` fills it first with what lies behind
// the control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controls/anigif/gif_picture.h"
#include "platform/ui/property_bag.h"
#include "platform/loop/timer.h"
#include "platform/ui/ui_controls.h"

namespace qv {

class ucAniGIF : public HostControl {
 public:
  ucAniGIF(Container& parent, std::u16string name, Geometry g = {});
  ~ucAniGIF() override;

  // --- Properties ---
  // The frame on show as a one-frame GIF picture (its bytes and pixels);
  // nothing while no frame is on show. Putting nothing empties the control;
  // putting a picture loads the GIF bytes it came from.
  Picture AnimatedGIF() const;
  void SetAnimatedGIF(const Picture& aGif);
  int32_t FrameCount() const { return m_lCurFrame ? pic_.FrameCount() : 0; }
  // The logical size in the container's units, rounded down.
  int32_t ActualWidth() const;
  int32_t ActualHeight() const;
  // 0 natural size, 1 fit keeping the aspect, 2 fill, 3 shrink only, 4 the
  // control takes the picture's size.
  int32_t Stretch() const { return m_lStretch; }
  void SetStretch(int32_t newScale);
  int16_t MinFrameDelay() const { return m_iMinDelay; }
  void SetMinFrameDelay(int32_t delay);
  // Passes to play; 0 without end.
  int32_t Loops() const { return m_lLoops; }
  void SetLoops(int32_t count);
  int32_t LoopsRemaining() const;
  // Bit 0 horizontal, bit 1 vertical; reads 32 more while frames 2..N wait
  // for their build.
  int32_t Mirrored() const { return m_lMirror + (buildPending_ ? 32 : 0); }
  void SetMirrored(int32_t style);
  // 0 stopped, 1 playing, 2 paused. Put: 0 stop and blank, 1 play, 2 pause,
  // 3 next frame, 4 restart.
  int32_t Action() const { return m_lPlayState; }
  void SetAction(int32_t act);
  int32_t DelayAnimation() const { return m_lDelayMode; }
  void SetDelayAnimation(int32_t mode);
  // The control's own mouse icon; putting no picture also sets the mouse
  // pointer to 0.
  void SetMouseIcon(const Picture& mousePic);

  // AnimatedGIF = Nothing: stops and empties the control.
  void ClearAnimatedGIF() { SetAnimatedGIF(Picture{}); }
  // The bytes of the last LoadAnimatedGIF_Array, until AnimatedGIF is set.
  bool HasAnimation() const { return hasLoad_; }
  const std::vector<uint8_t>& Animation() const { return lastLoad_; }

  // --- Methods ---
  bool LoadAnimatedGIF_Array(std::span<const uint8_t> bytes);
  bool LoadAnimatedGIF_Array(const std::vector<uint8_t>& bytes) {
    return LoadAnimatedGIF_Array(std::span<const uint8_t>(bytes));
  }
  // A file path (UTF-8 at the system's edge).
  bool LoadAnimatedGIF_File(const std::u16string& fileName);
  // A local path or a file: URL, read through the loop; anything else fails
  // (RemoteGifFailed).
  void LoadAnimatedGIF_Remote(const std::u16string& remotePath);
  // Repaints the control when it can be seen (visible, in a shown window):
  // a hidden one gets no paint, as a hidden window gets no paint message,
  // and keeps it pending for the display's ask (`AnimatedFrame`).
  void Refresh();

  // --- Events ---
  struct Events {
    std::function<void()> AnimationEnded;
    // gifWidth, gifHeight (container units), Cancel
    std::function<void(int32_t, int32_t, bool&)> RemoteGifLoaded;
    std::function<void()> RemoteGifFailed;
    std::function<void(int32_t)> LastFrameShown;
  } events;

  // --- The host's events ---
  void UserControl_ReadProperties(const PropertyBag& bag);
  void UserControl_WriteProperties(PropertyBag& bag) const;
  void UserControl_Resize();
  void UserControl_Paint();
  void UserControl_Show();
  void UserControl_Hide();
  // Every point of the control is a hit.
  int32_t UserControl_HitTest(float /*x*/, float /*y*/) const { return 3; }
  // X and Y in the control's pixels; the events carry container units.
  void UserControl_Click() { RaiseClick(); }
  void UserControl_MouseDown(int16_t button, int16_t shift, float x, float y);
  void UserControl_MouseUp(int16_t button, int16_t shift, float x, float y);
  void UserControl_MouseMove(int16_t button, int16_t shift, float x, float y);
  void UserControl_AsyncReadComplete(std::vector<uint8_t> bytes);
  // A status of 0 (an error) fails the read.
  void UserControl_AsyncReadProgress(int32_t status);

  // The control's own picture and what drew it.
  const RgbSurface& Surface() const { return surface_; }
  std::function<void(RgbSurface&)> paintBackground;
  // Without `paintBackground` the surface lies on black; the same frame
  // painted on white as well tells the transparent pixels (those that
  // differ), where a screen shows what lies behind the control. Only the
  // screen needs it: it is painted when asked for, once per paint of the
  // surface, not by every paint.
  const RgbSurface& OnWhite();
  int32_t CurrentFrame() const { return m_lCurFrame; }
  // The surface holds an older frame than the current one, or another size,
  // or a repaint was skipped while the control could not be seen.
  bool PaintPending() const {
    return paintSkipped_ || paintedFrame_ != m_lCurFrame || surface_.width != RoundHalfEven(WidthPx()) ||
           surface_.height != RoundHalfEven(HeightPx());
  }
  const GifPicture& Gif() const { return pic_; }
  bool TimerArmed() const { return timer_ && timer_->Enabled(); }

  void SetVisible(bool v) override;
  void SetWidth(float v) override;
  void SetHeight(float v) override;
  // A run-time array member takes member 0's saved properties.
  void CopyFrom(const Control& other) override;

 private:
  int32_t LoadGif();
  void ClearGif();
  bool DecodeFrames(bool firstPass);
  void FinishBuild(bool arm);
  // Frames 2..N when their delayed build was stopped before it ran.
  void BuildPendingFrames();
  bool StartStopTimer(int mode);
  // Playing again after a pause that a property change made.
  void Resume();
  void ArmTimer(int mode, int32_t intervalMs);
  void AnimationTimerProc();
  void DelayedLoadTimerProc();
  int32_t FrameInterval() const;
  bool LoadedFramesResize();
  // The host's ambient user mode: false under a designer.
  bool UserMode() const { return window().AmbientUserMode(); }
  float UnitsPerPixel() const;

  int16_t m_iMinDelay = 50;
  int64_t m_iLoopsDone = 0;  // wide: a 32-bit loop count never overflows it
  int32_t m_lPlayState = 0;
  int32_t m_lStretch = 1;
  int32_t m_lCurFrame = 0;
  int32_t m_lDelayMode = 1;
  int32_t m_lMirror = 0;
  int32_t m_lLoops = 0;
  bool buildPending_ = false;  // frames 2..N wait for the delayed build
  bool resizing_ = false;
  std::vector<uint8_t> m_aGifBytes;
  std::vector<uint8_t> lastLoad_;
  bool hasLoad_ = false;
  GifPicture pic_;
  RgbSurface surface_;
  RgbSurface onWhite_;
  int32_t paintedFrame_ = -1;  // the frame of the last paint
  bool paintSkipped_ = false;  // a Refresh came while the control was hidden
  bool onWhiteStale_ = true;   // `onWhite_` is older than the last paint
  std::unique_ptr<Timer> timer_;
  int timerMode_ = 0;  // 1 animation, 2 delayed build
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What an animated picture shows now, for the display (a host painter):
// its transparent pixels are Picture::kSeeThrough; nothing before its first
// frame.
std::optional<Picture> AnimatedFrame(const Control& control);

}  // namespace qv
