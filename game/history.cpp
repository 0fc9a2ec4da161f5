#include "game/history.h"

#include <utility>
#include <vector>

#include "core/client.h"
#include "core/ini_file.h"
#include "game/panel_forms.h"
#include "game/settlement.h"
#include "platform/text/gbk.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

constexpr int kLists[] = {0, 1, 2, 4, 5, 6};

std::u16string Num(int v) { return AmountText(v); }

classIniFile HistoryFile(Client& c) {
  classIniFile ini;
  ini.INIFileName(Utf8ToText(c.process.AppPath()) + u"\\info.dravik");
  ini.RefuseLinks();
  return ini;
}

std::u16string Section(int16_t n) { return u"juNum:" + Num(n); }
std::u16string NameKey(int i) { return u"name( " + Num(i) + u" )"; }
std::u16string AvatarKey(int i) { return u"PicIndex( " + Num(i) + u" )"; }
std::u16string CountKey(int j) { return u"count( " + Num(j) + u" )"; }
std::u16string LineKey(int j, int k) { return CountKey(j) + u"( " + Num(k) + u" )"; }
std::u16string ColourKey(int i) { return CountKey(i) + u" ForeColor"; }

// A whole number from lo to hi written alone in the text; -1 otherwise.
int64_t Bounded(const std::u16string& text, int64_t hi) {
  if (text.empty() || text.size() > 10) return -1;
  int64_t v = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') return -1;
    v = v * 10 + (ch - u'0');
  }
  return v <= hi ? v : -1;
}

// A round's section at the end of the file that a save killed in the middle
// of adding it left unfinished: its last line without its end, or a key that
// SaveRoundSheet writes missing (the keys go in one block, so a cut leaves
// the first ones only). A section of another name is no round of ours; a
// count that is not a number was not cut and is left to the load's checks.
bool UnfinishedRound(std::u16string_view section, const classIniFile::Section& keys, bool lastLineEnded) {
  const std::u16string_view prefix = u"juNum:";
  // A header cut before its number ends: part of "[juNum:".
  if (!lastLineEnded && prefix.starts_with(section)) return true;
  if (section.size() <= prefix.size() || !section.starts_with(prefix)) return false;
  std::u16string_view number = section.substr(prefix.size());
  if (number.front() == u'-') number.remove_prefix(1);
  if (number.empty() || number.find_first_not_of(u"0123456789") != std::u16string_view::npos) return false;
  if (!lastLineEnded) return true;
  auto has = [&](const std::u16string& key) { return keys.HasIniKey(key); };
  for (int i = 0; i < 3; ++i)
    if (!has(NameKey(i)) || !has(AvatarKey(i)) || !has(ColourKey(i))) return true;
  for (int j : kLists) {
    if (!has(CountKey(j))) return true;
    const int64_t count = Bounded(keys.GetIniKey(CountKey(j)), kHistoryMaxLines);
    for (int k = 0; k < count; ++k)
      if (!has(LineKey(j, k))) return true;
  }
  return false;
}

}  // namespace

void ShowAvatar(Client& c, Image& picture, const std::u16string& number) {
  const int64_t v = Bounded(number, 19);
  if (v < 0) return;
  LoadResourcePicture(c, c.layout.g_aAvatarPicIds[static_cast<size_t>(v)], u"GIF", picture);
}

void SaveRoundSheet(Client& c, int16_t n) {
  Score& score = c.forms.Score();
  const auto& players = c.dispatch.g_aSheetPlayers;
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  for (int i = 0; i < 3; ++i) {
    keys.emplace_back(NameKey(i), players[0][i]);
    keys.emplace_back(AvatarKey(i), players[1][i]);
  }
  for (int j : kLists) {
    const ListBox& list = score.State(j);
    keys.emplace_back(CountKey(j), Num(list.ListCount()));
    for (int k = 0; k < list.ListCount(); ++k) keys.emplace_back(LineKey(j, k), list.List(k));
  }
  for (int i = 0; i < 3; ++i) keys.emplace_back(ColourKey(i), AmountText(score.State(i).ForeColor()));
  HistoryFile(c).WriteIniKeys(Section(n), keys, UnfinishedRound);
}

void LoadRoundSheet(Client& c, int16_t n) {
  if (n == 0) return;
  Score& score = c.forms.Score();
  const classIniFile::Section section = HistoryFile(c).GetIniSection(Section(n));
  for (int i = 0; i < 3; ++i) {
    score.ID(i).SetCaption(section.GetIniKey(NameKey(i)));
    ShowAvatar(c, score.Tou(i), section.GetIniKey(AvatarKey(i)));
  }
  for (int j : kLists) {
    const int64_t count = Bounded(section.GetIniKey(CountKey(j)), kHistoryMaxLines);
    if (count < 0) return;
    ListBox& list = score.State(j);
    while (list.ListCount() < count) list.AddItem(u" ");
    while (list.ListCount() > count) list.RemoveItem(list.ListCount() - 1);
    for (int k = 0; k < count; ++k) {
      std::u16string line = section.GetIniKey(LineKey(j, k));
      list.SetList(k, line.empty() ? u" " : line);
    }
  }
  for (int i = 0; i < 3; ++i) {
    const int64_t colour = Bounded(section.GetIniKey(ColourKey(i)), 0xFFFFFF);
    if (colour >= 0) score.State(i).SetForeColor(static_cast<Colour>(colour));
  }
}

}  // namespace qv
