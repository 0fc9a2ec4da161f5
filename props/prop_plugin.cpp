#include "props/prop_plugin.h"

#include "core/client.h"

namespace qv {

// Stops a running plug-in; the object stays. The plug-in's own exit call
// and its chest controls come with the plug-in hosting.
void StopPropPlugin(Client& c, int16_t) {
  if (c.props.Prop_GameDllState < 1) return;
  c.props.Prop_GameDllState = PROP_STATE_OFF;
}

}  // namespace qv
