#include "props/plugin_poll.h"

namespace qv {

// Polling the plug-in is not built yet.
void PluginPollSection(Client&) {}

}  // namespace qv
