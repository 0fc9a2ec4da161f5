#include "core/forms.h"

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "game/play_forms.h"
#include "table/layout/vos_set.h"
#include "video/frm_video.h"

namespace qv {

template <class W, class... A>
W& Forms::Get(int32_t& slot, A&&... args) {
  if (Window* loaded = client_.desktop.Find(slot)) return static_cast<W&>(*loaded);
  auto window = std::make_unique<W>(client_, std::forward<A>(args)...);
  W& ref = *window;
  slot = ref.hWnd();
  client_.desktop.Load(std::move(window));
  return ref;
}

qv::MainForm& Forms::MainForm() {
  if (Window* loaded = client_.desktop.Find(mainForm_)) return static_cast<qv::MainForm&>(*loaded);
  qv::MainForm& t = Get<qv::MainForm>(mainForm_);
  // The table owns every other window of the client.
  client_.desktop.SetMainWindow(t.hWnd());
  return t;
}
qv::MainForm* Forms::LoadedMainForm() const {
  return static_cast<qv::MainForm*>(client_.desktop.Find(mainForm_));
}

qv::frmExit& Forms::frmExit() { return Get<qv::frmExit>(frmExit_); }
qv::frmOtherExit& Forms::frmOtherExit() { return Get<qv::frmOtherExit>(frmOtherExit_); }
qv::frmReconnect& Forms::frmReconnect() { return Get<qv::frmReconnect>(frmReconnect_); }
qv::frmSelect& Forms::frmSelect() { return Get<qv::frmSelect>(frmSelect_); }
qv::ChuPai& Forms::ChuPai() { return Get<qv::ChuPai>(chuPai_); }
qv::Score& Forms::Score() { return Get<qv::Score>(score_); }
qv::Hero& Forms::Hero() { return Get<qv::Hero>(hero_); }
qv::Information& Forms::Information() { return Get<qv::Information>(information_); }
qv::Talk& Forms::Talk() { return Get<qv::Talk>(talk_); }
qv::huifu& Forms::huifu() { return Get<qv::huifu>(huifu_); }
qv::VosSet& Forms::VosSet() { return Get<qv::VosSet>(vosSet_); }
qv::FrmDialect& Forms::FrmDialect() { return Get<qv::FrmDialect>(frmDialect_); }
qv::frmTiShi& Forms::frmTiShi() { return Get<qv::frmTiShi>(frmTiShi_); }
qv::frmSpeakBox& Forms::frmSpeakBox() { return Get<qv::frmSpeakBox>(frmSpeakBox_); }
frm_Video& Forms::frm_Local() { return Get<frm_Video>(frmLocal_, u"frm_Local"); }
frm_Video& Forms::frm_Remote1() { return Get<frm_Video>(frmRemote1_, u"frm_Remote1"); }
frm_Video& Forms::frm_Remote2() { return Get<frm_Video>(frmRemote2_, u"frm_Remote2"); }

std::unique_ptr<qv::frmSpeakBox> Forms::NewSpeakBox() { return std::make_unique<qv::frmSpeakBox>(client_); }

Window* Forms::Loaded(std::u16string_view name) const { return client_.desktop.FindByName(name); }

bool Forms::Shown(std::u16string_view name) const {
  Window* w = Loaded(name);
  return w && w->Visible();
}

void Forms::HideIfLoaded(std::u16string_view name) const {
  if (Window* w = Loaded(name)) w->Hide();
}

bool Forms::TableMinimised() const {
  Window* t = Loaded(u"MainForm");
  return t && t->WindowState() == vbMinimized;
}

}  // namespace qv
