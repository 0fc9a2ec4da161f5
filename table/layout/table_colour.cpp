// The table colour re-skin: green (g_bAltTableColour 0) or blue (-1).
#include "core/client.h"
#include "core/main_form.h"
#include "table/layout/vos_set.h"

namespace qv {

namespace {

// Loads entry `index` of a picture table into `target`; an index outside
// the table or an empty entry loads nothing.
template <size_t N>
void LoadEntry(Client& c, const std::array<std::u16string, N>& table, int index, PictureTarget& target) {
  if (index < 0 || index >= static_cast<int>(N) || table[index].empty()) return;
  LoadResourcePicture(c, table[index], u"GIF", target);
}

// Shifts the shared speech-picture index by one colour's worth of entries.
int16_t Shifted(int16_t index, bool blue) { return static_cast<int16_t>(index + (blue ? 8 : -8)); }

}  // namespace

void ApplyTableColour(Client& c) {
  MainForm& t = c.forms.MainForm();
  const bool blue = c.layout.g_bAltTableColour != 0;
  const bool full = c.layout.g_dScaleX == 1.0f;
  GameState& g = c.game;
  const int16_t seat = c.sched.g_iSpeakSeat;

  // 1. The table surface's background, then the surface to the back.
  PictureBox& box = full ? (blue ? t.Pic3 : t.Pic5) : (blue ? t.Pic4 : t.Pic2);
  t.Pic1.SetPicture(Picture{});
  t.Pic1.SetPicture(box.GetPicture());
  t.Pic1.ZOrder(1);

  // 2. The bid bubble during the bidding.
  auto bidding = [&c] { return c.dispatch.g_bBiddingPhase != 0; };
  auto running = [&g] { return g.g_bGameRunning != 0; };
  if (t.Speak.Exists(seat) && t.Speak(seat).Visible() && bidding() && running()) {
    Image& bubble = t.Speak(seat);
    bubble.SetPicture(Picture{});
    g.g_iSpeakPicIndex = Shifted(g.g_iSpeakPicIndex, blue);
    LoadEntry(c, c.layout.g_aSkinPicIds, g.g_iSpeakPicIndex, bubble);
  }

  // 3. The warning lamps during the play, endless.
  const int32_t lamps[2][2] = {{full ? 852 : 856, full ? 853 : 857}, {full ? 854 : 858, full ? 855 : 859}};
  for (int16_t i = 0; i < 2; ++i) {
    if (!t.Waring.Exists(i)) continue;
    ucAniGIF& lamp = t.Waring(i);
    if (!lamp.Visible() || bidding() || !running()) continue;
    lamp.SetVisible(false);
    lamp.ClearAnimatedGIF();
    std::span<const uint8_t> bytes = c.desktop.resources.Data(u"GIF", lamps[blue ? 1 : 0][i]);
    lamp.SetVisible(true);
    lamp.ZOrder(0);
    lamp.LoadAnimatedGIF_Array(bytes);
    lamp.SetLoops(0);
  }

  // 4. The speech pictures of seats 1 and 2 during the play.
  for (int16_t s = 1; s <= 2; ++s) {
    if (!t.Speak.Exists(s)) continue;
    Image& speech = t.Speak(s);
    if (!speech.Visible() || bidding() || !running()) continue;
    speech.SetPicture(Picture{});
    g.g_iSpeakPicIndex = Shifted(g.g_iSpeakPicIndex, blue);
    LoadEntry(c, c.layout.g_aSpeakPicIds, g.g_iSpeakPicIndex, speech);
  }

  // 5. The colour row's button offers the other colour.
  VosSet& settings = c.forms.VosSet();
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[blue ? 7 : 6], u"GIF", settings.Command2(SETTINGS_ROW_TABLE_COLOUR));
}

}  // namespace qv
