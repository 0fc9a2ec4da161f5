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
    frmExit& dialog = c.forms.frmExit();
    if (dialog.Visible()) {
      dialog.Hide();
      return;
    }
    SetWindowTopmost(c, dialog, true);
    dialog.SetLeft(t.Left() + (t.Width() - dialog.Width()) / 2);
    dialog.SetTop(t.Top() + (t.Height() - dialog.Height()) / 2);
    ChooseLeaveDialogPicture(c, dialog);
    dialog.Show();
  }
}

}  // namespace qv
