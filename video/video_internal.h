// Helpers shared by the video chat's files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class Client;
class frm_Video;

// Tells the props plug-in, while it runs, that pane `pane` starts (False) or
// stops (True) showing video.
void ReportPane(Client& c, bool stops, int16_t pane);

// The video window of pane `k` (0 frm_Local, 1 frm_Remote1, 2 frm_Remote2):
// its name, the window when it is loaded (never loading it), whether it is
// shown, and hiding it when it is loaded.
const char16_t* VideoWindowName(int k);
frm_Video* LoadedVideoWindow(Client& c, int k);
bool VideoWindowShown(Client& c, int k);
void HideVideoWindow(Client& c, int k);
// The kept frame of pane `k`.
std::vector<uint8_t>& KeptFrame(Client& c, int k);

}  // namespace qv
