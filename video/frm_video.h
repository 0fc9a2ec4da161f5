// The video window: one class, three instances (`frm_Local` the own camera,
// `frm_Remote1` the left seat, `frm_Remote2` the right seat).
//
// A borderless window painted with the skin of its size, holding one video
// display and three small buttons (close, enlarge, shrink). It comes in three
// sizes, small, normal and large, and keeps no size variable: its size is
// recognised from its width. Width and Height are kept in whole twips
// (rounded half to even), so the size test matches at either screen scale;
// Left and Top are not rounded. A left press on the skin moves the window.
#pragma once

#include <cstdint>

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"
#include "platform/media/video_component.h"

namespace qv {

class Client;

class frm_Video : public Window {
 public:
  enum Size : int16_t { kSmall = 0, kNormal = 1, kLarge = 2 };

  frm_Video(Client& client, std::u16string instanceName);
  Client& client;
  VideoDisplay vshow1{*this, u"vshow1"};
  ControlArray<Image> ImgCmd{*this, u"ImgCmd", {0, 1, 2}};  // close, enlarge, shrink
  // 3 when the table was small when the window loaded: the skins' second set.
  int16_t m_iSkinOffset = 0;

  // The window index: 0 frm_Local, 1 frm_Remote1, 2 frm_Remote2.
  int16_t WindowIndex() const { return index_; }

  void Form_Load() override;
  void Form_MouseDown(int16_t button, int16_t shift, float x, float y) override;
  void ImgCmd_Click(int16_t index);

  // Places the window by the small-and-normal formulas of its instance (the
  // opener's rule): Top first, then Left.
  void PlaceSmallOrNormal();
  // The size its width says, or -1 when the width matches none.
  int16_t CurrentSize() const;

 private:
  void ResizeTo(Size size);
  void SetWholeSize(float width, float height);

  int16_t index_ = 0;
};

}  // namespace qv
