// The video chat on the table: the hand's four video steps, the video
// component's events, the pane buttons and the photos.
//
// The own camera (`vcap1`) opens over the own avatar at the first own player
// message or deal after each settlement. The video-server link, the peer
// channels and the peer panes stand behind `g_bVideoOn`, which the start-up
// sets to 0 and nothing sets again: with it off, no login, channel request or
// peer frame happens, and captured frames are kept but sent nowhere.
//
// Everything runs on the table window's thread, from the dispatcher, the
// controls' events and the one-shot timers `Timer_Zoom`, `Timer_Vshow1` and
// `Timer_Vshow2`.
#pragma once

#include <cstdint>
#include <string>

#include "platform/media/video_component.h"

namespace qv {

class Client;
class MainForm;

// ---- The hand's video steps (the dispatcher calls them) ----------------------

// First step of a deal; last step of a player message about the own seat.
// Traps nothing: an error reaches the dispatcher.
void OpenLocalVideo(Client& c);
// The deal, right after OpenLocalVideo.
void LoginVideoServer(Client& c);
// First step of a play.
void RequestPeerVideo(Client& c);
// Last step of a settlement.
void ExitVideo(Client& c);
// Shows the own pane when `capturing` is non-zero.
void ShowLocalVideo(Client& c, int16_t capturing);

// ---- The component's events and the redraw timers ----------------------------

void P2PSocket1_ServerStatus(Client& c, int16_t status);
void P2PSocket1_ChannelStateChanged(Client& c, int16_t channel, int16_t state);
void P2PSocket1_DataReceived(Client& c, int16_t channel, const VideoBytes& data);
// Takes the frame's bytes (swapped into g_aLocalFrame): `data` is left with
// the previous frame's buffer, which the camera writes its next frame into.
void vcap1_FrameCaptured(Client& c, VideoBytes& data);
void Timer_Zoom_Timer(Client& c);
void Timer_Vshow1_Timer(Client& c);
void Timer_Vshow2_Timer(Client& c);

// ---- The pane buttons ---------------------------------------------------------

void ImCmd_Click(Client& c, int16_t index);
void ImCmd_MouseMove(Client& c, int16_t index);
// The pointer over any strip ends every hover.
void PicLocal_MouseMove(Client& c);
// Every pane button takes its picture at rest, as the table loads.
void LoadVideoButtonsAtRest(Client& c);
void ImgShow_Click(Client& c, int16_t index);
void ShowPhotoSavedMessage(Client& c);

// The photo of a kept frame: written whole into the program's `photo`
// folder, named from the local date and time. False, with nothing written,
// when the frame is empty, the folder cannot be made or is not a real folder,
// or the write fails.
bool SavePhoto(Client& c, const std::vector<uint8_t>& frame);
// "<program folder>/photo/<year><month><day><hour><minute><second>.bmp",
// the numbers without leading zeros.
std::string PhotoPath(Client& c);

// Hooks the table's video controls, buttons and timers to the handlers above.
void WireVideoEvents(MainForm& t);

}  // namespace qv
