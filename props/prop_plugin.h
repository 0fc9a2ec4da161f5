// Hosting the props plug-in: starting and stopping it, carrying out its
// system messages and labels, and the table events that reach it.
//
// Every call on the plug-in object is made only while Prop_GameDllState is
// above 0. The object is made once (through PropsState::createPropDll, or
// from plugin/tools/PropDll.so under the working folder) and kept across
// stops; only a failed Initdll and the table window's unload destroy it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Client;
class PropDll;

// Starts the plug-in when the server allows props. True: it runs (state 1,
// or 2 with chest rounds). A missing or refused plug-in, or a link not yet
// logged in, leaves state -1; a failed Initdll leaves state 0 and no object.
bool StartPropPlugin(Client& c);

// Stops a running plug-in (state above 0): InitExit(code), state 0, the
// timers and the round's flags off, the chest images unloaded, the label
// emptied and hidden. The object stays. Otherwise nothing.
void StopPropPlugin(Client& c, int16_t code);

// Output kind 0: the whole text to the chat history, its first 45
// characters to the ticker.
void ShowPropMessage(Client& c, std::u16string text);

// Output kind 1: the label LbProp with rect (Width, Height, Left, Top) and
// style (interval ms, firings, font size, colour, alignment). A value a
// label cannot take (alignment outside 0 to 2, font size 0 or less, colour
// above 0xFFFFFF, interval above 65,535, more firings than 32,767) leaves the
// label as it was. A positive interval and count hide it after that many
// firings of TimerProp.
void ShowPropLabel(Client& c, const std::u16string& text, const std::vector<int32_t>& rect,
                   const std::vector<int32_t>& style);

// The table's events that belong to the plug-in.
void Bank_Click(Client& c);
void Proponeself_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
void vshow1_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgReplace_MouseMove(Client& c);
// TimerProp: the timed label, or a frame of the chest round's prize counter.
void TimerProp_Timer(Client& c);

// The plug-in object a start makes when there is none: the factory's, or
// the library under the working folder; nothing when neither gives one.
std::unique_ptr<PropDll> CreatePropDll(Client& c);

}  // namespace qv
