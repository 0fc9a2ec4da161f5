#include "game/settlement.h"

#include "core/client.h"
#include "game/panel_forms.h"
#include "props/prop_plugin.h"

namespace qv {

// Stands for the score sheets: the window comes up and the settlement counts
// as shown (or the deferred plug-in stop runs); the sheets' lines are not
// written yet.
void ShowSettlement(Client& c, Frame&) {
  c.forms.Score().Show();
  if (c.props.g_bPropStopPending) {
    if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 0);
  } else {
    c.props.g_iSettlementStage = 2;
  }
}

}  // namespace qv
