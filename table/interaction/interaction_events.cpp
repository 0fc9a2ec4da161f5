// The table window's mouse events of the player's controls.
#include "core/client.h"
#include "core/main_form.h"
#include "table/interaction/play_buttons.h"
#include "table/interaction/table_buttons.h"
#include "table/interaction/tooltips.h"

namespace qv {

void WireTableInteraction(MainForm& t) {
  Client& c = t.client;
  t.cardImage0.on.MouseDown = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    cardImage0_MouseDown(c, i, b, s, x, y);
  };
  t.cardImage0.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    cardImage0_MouseMove(c, i, b, s, x, y);
  };
  t.Pic1.on.MouseDown = [&c](int16_t b, int16_t s, float x, float y) { Pic1_MouseDown(c, b, s, x, y); };
  t.Pic1.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) { Pic1_MouseMove(c, b, s, x, y); };
  t.Pic2.on.MouseDown = [&c](int16_t b, int16_t s, float x, float y) { Pic2_MouseDown(c, b, s, x, y); };
  t.bombPlayer.on.MouseDown = [&c](int16_t b, int16_t s, float x, float y) { bombPlayer_MouseDown(c, b, s, x, y); };
  t.imgLocation.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) {
    imgLocation_MouseMove(c, b, s, x, y);
  };

  t.Operation.on.Click = [&c](int16_t i) { Operation_Click(c, i); };
  t.Operation.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    Operation_MouseMove(c, i, b, s, x, y);
  };
  t.AnNiu.on.Click = [&c](int16_t i) { AnNiu_Click(c, i); };
  t.AnNiu.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { AnNiu_MouseMove(c, i, b, s, x, y); };
  t.AnNiu.on.MouseDown = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { AnNiu_MouseDown(c, i, b, s, x, y); };
  t.AnNiu.on.MouseUp = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { AnNiu_MouseUp(c, i, b, s, x, y); };
  t.btnJiaofen.on.Click = [&c](int16_t i) { btnJiaofen_Click(c, i); };
  t.btnJiaofen.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    btnJiaofen_MouseMove(c, i, b, s, x, y);
  };

  t.Imgwealth.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) { Imgwealth_MouseMove(c, b, s, x, y); };
  t.lbwealth.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) { lbwealth_MouseMove(c, b, s, x, y); };
  t.Bank.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) { Bank_MouseMove(c, b, s, x, y); };
  t.Tou.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { Tou_MouseMove(c, i, b, s, x, y); };
  t.Nid.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { Nid_MouseMove(c, i, b, s, x, y); };
  t.Cash.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { Cash_MouseMove(c, i, b, s, x, y); };
  t.Level.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { Level_MouseMove(c, i, b, s, x, y); };
}

}  // namespace qv
