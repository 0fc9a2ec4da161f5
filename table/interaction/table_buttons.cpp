#include "table/interaction/table_buttons.h"

#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "table/layout/vos_set.h"

namespace qv {

// Stands for the table buttons until they are built: the boss-key button (4)
// and the exit button (8), which the title bar's close button also runs.
void AnNiu_Click(Client& c, int16_t index) {
  MainForm& t = c.forms.MainForm();
  if (index == 4) {
    int16_t key = 112;
    t.Form_KeyDown(key, 0);
    t.SetWindowState(vbMinimized);
    c.forms.Hero().Hide();
    c.forms.Score().Hide();
    c.forms.Talk().Hide();
    c.forms.huifu().Hide();
    c.forms.VosSet().Hide();
  } else if (index == 8) {
    if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->setbankstate(2);
    // A dialog about to open comes in front of everything.
    if (Window* open = c.forms.Loaded(u"frmExit"); !open || !open->Visible())
      SetWindowTopmost(c, c.forms.frmExit(), true);
    ToggleLeaveDialog(c);
  }
}

}  // namespace qv
