#include "table/layout/picture_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "core/client.h"
#include "core/main_form.h"

namespace qv {
namespace {

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(PictureTables, EntriesByTableIndexAndScale) {
  enum Table { Card, AnNiu, AnNiuDown, Operation, Jiaofen, Dialog, Speak, Skin, Avatar, Ready, Video, VideoWindow, PlayA, PlayB };
  struct Case {
    const char* label;
    Table table;
    int index;
    float scale;
    const char* text;
  } cases[] = {
      {"small joker, full", Card, 16, 1.0f, "16"},
      {"big joker, full", Card, 17, 1.0f, "17"},
      {"back, full", Card, 18, 1.0f, "18"},
      {"small joker, small", Card, 16, 0.78125f, "353"},
      {"big joker, small", Card, 17, 0.78125f, "354"},
      {"back stays the full-size back", Card, 18, 0.78125f, "18"},
      {"3 of row 0, full", Card, 3, 1.0f, "3"},
      {"3 of row 0, small", Card, 3, 0.78125f, "303"},
      {"ace of row 0, small", Card, 14, 0.78125f, "301"},
      {"2 of row 0, small", Card, 15, 0.78125f, "302"},
      {"king of row 0, small", Card, 13, 0.78125f, "313"},
      {"ace of row 2, small", Card, 46, 0.78125f, "327"},
      {"king of row 3, small", Card, 61, 0.78125f, "352"},
      {"2 of row 3, small", Card, 63, 0.78125f, "341"},
      {"2 of row 3, full", Card, 63, 1.0f, "63"},
      {"3 of row 1, full", Card, 19, 1.0f, "19"},
      {"no card 0", Card, 0, 1.0f, ""},
      {"no card 2", Card, 2, 0.78125f, ""},
      {"no card 32", Card, 32, 1.0f, ""},
      {"no card 34", Card, 34, 0.78125f, ""},
      {"no card 48", Card, 48, 1.0f, ""},
      {"no card 50", Card, 50, 0.78125f, ""},
      {"send chat, full", AnNiu, 0, 1.0f, "150"},
      {"send chat, small", AnNiu, 0, 0.78125f, "524"},
      {"send chat lit, small", AnNiu, 1, 0.78125f, "525"},
      {"chat history, small", AnNiu, 2, 0.78125f, "283"},
      {"leave lit, small", AnNiu, 19, 0.78125f, "300"},
      {"leave lit, full", AnNiu, 19, 1.0f, "169"},
      {"pressed 0, full", AnNiuDown, 0, 1.0f, "400"},
      {"pressed first-ready, small", AnNiuDown, 9, 0.78125f, "429"},
      {"play, full", Operation, 0, 1.0f, "178"},
      {"missing entry 2 still named, full", Operation, 2, 1.0f, "180"},
      {"restore lit, small", Operation, 14, 0.78125f, "492"},
      {"call, full", Jiaofen, 0, 1.0f, "750"},
      {"kick lit, small", Jiaofen, 5, 0.78125f, "765"},
      {"OK, small", Dialog, 0, 0.78125f, "170"},
      {"green table, full", Dialog, 7, 1.0f, "177"},
      {"first speech", Speak, 0, 0.78125f, "860"},
      {"last speech", Speak, 15, 1.0f, "875"},
      {"bubble 0", Skin, 0, 1.0f, "730"},
      {"bubble 5", Skin, 5, 0.78125f, "735"},
      {"no bubble 6, full", Skin, 6, 1.0f, ""},
      {"no bubble 7, small", Skin, 7, 0.78125f, ""},
      {"blue bubble 8", Skin, 8, 1.0f, "738"},
      {"blue bubble 13", Skin, 13, 0.78125f, "743"},
      {"avatar w10", Avatar, 19, 0.78125f, "259"},
      {"ready tier 2", Ready, 2, 1.0f, "282"},
      {"video 12", Video, 12, 0.78125f, "562"},
      {"video window 5", VideoWindow, 5, 1.0f, "575"},
      {"3 cards left, full", PlayA, 0, 1.0f, "441"},
      {"6 cards left, small", PlayA, 3, 0.78125f, "436"},
      {"3 cards right, full", PlayB, 0, 1.0f, "445"},
      {"6 cards right, small", PlayB, 3, 0.78125f, "440"},
      {"a scale just below 1 takes the small set", Card, 16, 0.99999994f, "353"},
      {"a scale above 1 takes the small set", AnNiu, 0, 1.25f, "524"},
  };
  for (const Case& k : cases) {
    Client c;
    c.layout.g_dScaleX = c.layout.g_dScaleY = k.scale;
    FillPictureTables(c);
    const LayoutState& l = c.layout;
    auto entry = [&]() -> std::u16string {
      switch (k.table) {
        case Card: return l.g_aCardPicIds.at(k.index);
        case AnNiu: return l.g_aAnNiuPicIds.at(k.index);
        case AnNiuDown: return l.g_aAnNiuDownPicIds.at(k.index);
        case Operation: return l.g_aOperationPicIds.at(k.index);
        case Jiaofen: return l.g_aJiaofenPicIds.at(k.index);
        case Dialog: return l.g_aDialogButtonPicIds.at(k.index);
        case Speak: return l.g_aSpeakPicIds.at(k.index);
        case Skin: return l.g_aSkinPicIds.at(k.index);
        case Avatar: return l.g_aAvatarPicIds.at(k.index);
        case Ready: return l.g_aPicIds280.at(k.index);
        case Video: return l.g_aVideoPicIds.at(k.index);
        case VideoWindow: return l.g_aVideoWindowPicIds.at(k.index);
        case PlayA: return l.g_aPlayPicIdsA.at(k.index);
        case PlayB: return l.g_aPlayPicIdsB.at(k.index);
      }
      return u"?";
    };
    EXPECT_EQ(Utf8(entry()), k.text) << k.label;
  }
}

TEST(PictureTables, AnEntryLoadsItsPictureAndAnEmptyOrMissingOneNothing) {
  Client c;
  FillPictureTables(c);
  Image& target = c.forms.MainForm().Operation(0);
  ASSERT_TRUE(LoadResourcePicture(c, c.layout.g_aOperationPicIds[0], u"GIF", target));
  EXPECT_EQ(target.GetPicture().resourceId, 178);
  EXPECT_EQ(target.Width(), 69);
  EXPECT_FALSE(LoadResourcePicture(c, c.layout.g_aOperationPicIds[2], u"GIF", target));
  EXPECT_FALSE(LoadResourcePicture(c, c.layout.g_aSkinPicIds[6], u"GIF", target));
  EXPECT_FALSE(LoadResourcePicture(c, c.layout.g_aCardPicIds[0], u"GIF", target));
  EXPECT_EQ(target.GetPicture().resourceId, 178);
}

}  // namespace
}  // namespace qv
