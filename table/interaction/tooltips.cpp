#include "table/interaction/tooltips.h"

#include <cmath>
#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "game/settlement.h"

namespace qv {

namespace {

void WealthTooltip(Client& c) {
  if (c.dispatch.isWealthMutiple == 0) return;
  MainForm& t = c.forms.MainForm();
  const std::u16string text = u"财富加倍 ×" + t.lbwealth.Caption();
  t.Imgwealth.SetToolTipText(text);
  t.lbwealth.SetToolTipText(text);
}

std::u16string Decimal(int32_t v) {
  std::u16string out;
  for (char ch : std::to_string(v)) out += static_cast<char16_t>(ch);
  return out;
}

// Two thirds of twice a width: the doubled width rounded (halves to even),
// then divided with the remainder dropped. Kept wider than 16 bits, so a wide
// window cannot overflow it.
double TwoThirdsOfDoubled(double width) {
  const auto doubled = static_cast<int64_t>(std::nearbyint(2.0 * width));
  return static_cast<double>(doubled / 3);
}

}  // namespace

void Imgwealth_MouseMove(Client& c, int16_t, int16_t, float, float) { WealthTooltip(c); }
void lbwealth_MouseMove(Client& c, int16_t, int16_t, float, float) { WealthTooltip(c); }

void Bank_MouseMove(Client& c, int16_t, int16_t, float, float) {
  if (c.interaction.g_bBankHover) return;
  LoadResourcePicture(c, 601, u"GIF", c.forms.MainForm().Bank);
  c.interaction.g_bBankHover = -1;
}

void Tou_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (index < 0 || index > 2) return;
  Information& card = c.forms.Information();
  const PlayerInfo& p = c.players.g_aPlayerInfo[index];
  if (card.Visible() || p.nickname.empty()) return;
  MainForm& t = c.forms.MainForm();
  const double w = t.Width(), h = t.Height(), l = t.Left(), top = t.Top();
  const double pl = t.Pic1.Left(), pt = t.Pic1.Top();
  const float sx = c.layout.g_dScaleX;
  auto place = [&card](double left, double top) {
    card.SetLeft(static_cast<float>(left));
    card.SetTop(static_cast<float>(top));
  };
  switch (index) {
    case 0:
      place(pl + l, h * (sx >= 1.0f ? 0.42 : 0.3) + pt + top);
      break;
    case 1:
      place(pl + l, h * 0.11 + pt + top);
      break;
    default:
      place(pl + TwoThirdsOfDoubled(w) + l + (sx == 1.0f ? 1800.0 : 900.0) * sx, h * 0.11 + pt + top);
      break;
  }
  card.Inf(0).SetCaption(p.nickname);
  card.Inf(1).SetCaption(p.gender != 0 ? u"男" : u"女");
  card.Inf(2).SetCaption(p.location);
  card.Inf(3).SetCaption(AmountText(p.score));
  card.Inf(4).SetCaption(AmountText(p.credit));
  card.Inf(5).SetCaption(Decimal(p.loginCount));
  card.Inf(6).SetCaption(Decimal(p.dropCount));
  card.Inf(7).SetCaption(Decimal(p.wins));
  card.Inf(8).SetCaption(Decimal(p.losses));
  card.Show();
}

void Nid_MouseMove(Client& c, int16_t index, int16_t b, int16_t s, float x, float y) { Tou_MouseMove(c, index, b, s, x, y); }
void Cash_MouseMove(Client& c, int16_t index, int16_t b, int16_t s, float x, float y) { Tou_MouseMove(c, index, b, s, x, y); }
void Level_MouseMove(Client& c, int16_t index, int16_t b, int16_t s, float x, float y) {
  Tou_MouseMove(c, index, b, s, x, y);
}

}  // namespace qv
