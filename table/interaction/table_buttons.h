// The table buttons AnNiu(0..8) (send, chat, ready, settings, boss key,
// score, rounds, rules, leave) and the bid buttons btnJiaofen(0..3) (call,
// grab, kick, decline).
//
// Every button has a normal and a highlight picture, the table buttons also
// a pressed one; moving onto a button loads its highlight once, and the
// table surface's pointer handler puts the normal pictures back. The ready
// button shows 开始 before the first hand and 继续 afterwards.
#pragma once

#include <cstdint>

namespace qv {

class Client;
class MainForm;

// Hooks the table window's events of the hand, the table surface, the
// action, table and bid buttons and the tooltips
// (table/interaction/interaction_events.cpp).
void WireTableInteraction(MainForm& t);

// The operator's game-information page, opened by the rules button.
inline constexpr char16_t kRulesPage[] = u"http://www.quonvale.example/gameinfo/index.php?game=quonvale";

void AnNiu_Click(Client& c, int16_t index);
void AnNiu_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void AnNiu_MouseDown(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void AnNiu_MouseUp(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
// Answers the bid offer while logged in; hides every bid button.
void btnJiaofen_Click(Client& c, int16_t index);
void btnJiaofen_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);

// The buttons' normal pictures (the table surface's pointer handler).
void LoadAnNiuNormalPicture(Client& c, int16_t index);
void LoadJiaofenNormalPicture(Client& c, int16_t index);

}  // namespace qv
