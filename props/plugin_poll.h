// The main tick's plug-in section: polling the props plug-in's outputs and
// the treasure-chest countdown.
#pragma once

namespace qv {

class Client;

void PluginPollSection(Client& c);

}  // namespace qv
