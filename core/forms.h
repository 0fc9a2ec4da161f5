// The client's windows by name. Referring to a window loads it when it is
// not loaded (hidden, its Form_Load run), as the design's windows are loaded
// on first reference to them or to any of their members:
//
//   c.forms.MainForm().TimerBong.SetEnabled(false);
//   c.forms.frmExit().Show();
//
// After an unload the next reference loads a fresh window. The speech
// bubble's class also makes further instances (NewSpeakBox), found among the
// loaded windows by caption and tag.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qv {

class Client;
class Window;
class MainForm;
class frmExit;
class frmOtherExit;
class frmReconnect;
class frmSelect;
class ChuPai;
class Score;
class Hero;
class Information;
class Talk;
class huifu;
class VosSet;
class FrmDialect;
class frmTiShi;
class frmSpeakBox;
class frm_Video;

class Forms {
 public:
  explicit Forms(Client& client) : client_(client) {}
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  class MainForm& MainForm();  // the table itself (core/main_form.h)
  // The table when it is loaded, without loading it (found by its handle,
  // as a reference to it finds it: no search by name).
  class MainForm* LoadedMainForm() const;
  class frmExit& frmExit();  // the leave dialog: is the player sure to leave (core/exit_forms.h)
  // The notice that the table ended: back to the lobby or look at the table (core/exit_forms.h).
  class frmOtherExit& frmOtherExit();
  // The reconnect countdown after a lost link, loaded hidden (core/exit_forms.h).
  class frmReconnect& frmReconnect();
  class frmSelect& frmSelect();  // the chooser of how the wild cards of a selection are read (game/play_forms.h)
  class ChuPai& ChuPai();  // the illegal-play notice "出牌非法" (game/play_forms.h)
  class Score& Score();  // the score sheet after a hand (game/panel_forms.h)
  class Hero& Hero();  // the list of the rounds played (game/panel_forms.h)
  class Information& Information();  // the player card of a seat (game/panel_forms.h)
  class Talk& Talk();  // the chat history (chat/chat_forms.h)
  class huifu& huifu();  // the quick phrases 短语一 and 短语二 (chat/chat_forms.h)
  class VosSet& VosSet();  // the settings: dialect, music, sound, table colour (table/layout/vos_set.h)
  class FrmDialect& FrmDialect();  // the dialect chooser (chat/chat_forms.h)
  class frmTiShi& frmTiShi();  // the hint beside the dialect chooser (chat/chat_forms.h)
  class frmSpeakBox& frmSpeakBox();  // a seat's speech bubble (chat/chat_forms.h)
  // The three video windows, own and the two other seats' (video/frm_video.h).
  frm_Video& frm_Local();
  frm_Video& frm_Remote1();
  frm_Video& frm_Remote2();

  // A new bubble window, not loaded yet: the desktop loads it when it is
  // handed over (Desktop::Load).
  std::unique_ptr<class frmSpeakBox> NewSpeakBox();

  // Whether the window of this name is loaded, without loading it.
  bool IsLoaded(std::u16string_view name) const { return Loaded(name) != nullptr; }
  // The loaded window of this name, without loading it; none when it is not
  // loaded.
  Window* Loaded(std::u16string_view name) const;
  // Whether the window of this name is loaded and shown; never loads it (the
  // video windows' "is it shown" test).
  bool Shown(std::u16string_view name) const;
  // Hides the window of this name when it is loaded; never loads it.
  void HideIfLoaded(std::u16string_view name) const;
  // Whether the table window is loaded and minimised; never loads it.
  bool TableMinimised() const;

 private:
  template <class W, class... A>
  W& Get(int32_t& slot, A&&... args);

  Client& client_;
  int32_t mainForm_ = 0, frmExit_ = 0, frmOtherExit_ = 0, frmReconnect_ = 0, frmSelect_ = 0, chuPai_ = 0;
  int32_t score_ = 0, hero_ = 0, information_ = 0, talk_ = 0, huifu_ = 0, vosSet_ = 0, frmDialect_ = 0;
  int32_t frmTiShi_ = 0, frmSpeakBox_ = 0, frmLocal_ = 0, frmRemote1_ = 0, frmRemote2_ = 0;
};

}  // namespace qv
