#include "table/interaction/play_buttons.h"

#include "core/client.h"
#include "core/main_form.h"
#include "game/play.h"

namespace qv {

namespace {

void RightClickPlay(Client& c, int16_t button) {
  if (button != vbRightButton) return;
  if (!c.sched.g_bCountdownsOn || !c.interaction.g_bAwaitingPlay || !c.interaction.g_bMyTurn) return;
  c.interaction.g_bRightClickPlay = -1;
  PlaySelectedCards(c, 0);
  c.core.g_bHiddenByBossKey = 0;
}

}  // namespace

// Of the action buttons only the play button is built yet; the others hide
// the notice and do nothing more.
void Operation_Click(Client& c, int16_t index) {
  if (Window* notice = c.forms.Loaded(u"ChuPai"); notice && notice->Visible()) notice->Hide();
  if (index == 0 && c.sched.g_bCountdownsOn && c.interaction.g_bMyTurn) {
    PlaySelectedCards(c, 0);
    c.core.g_iIdleTurns = 0;
    c.core.g_bHiddenByBossKey = 0;
  }
}

// Selecting cards with the mouse is not built yet: only the right click.
void cardImage0_MouseDown(Client& c, int16_t, int16_t button) { RightClickPlay(c, button); }
void Pic1_MouseDown(Client& c, int16_t button) { RightClickPlay(c, button); }
void Pic2_MouseDown(Client& c, int16_t button) { RightClickPlay(c, button); }
void bombPlayer_MouseDown(Client& c, int16_t button) { Pic1_MouseDown(c, button); }

}  // namespace qv
