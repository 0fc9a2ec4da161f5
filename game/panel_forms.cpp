#include "game/panel_forms.h"

#include "core/client.h"

namespace qv {

Score::Score(Client& c) : Window(c.desktop, u"Score"), client(c) {
  SetCaption(u"战绩板");
  Move(0, 0, 464 * 15, 430 * 15);
  SetPicture(Picture::FromDesign(u"score sheet", 464, 430));
  const float sheetLeft[] = {120, 2400, 4725};
  const float lineLeft[] = {120, 2430, 4725};
  const float touLeft[] = {120, 2520, 4770};
  for (int s = 0; s < 3; ++s) {
    State(s).Move(sheetLeft[s], 1560, 2175, 3090);
    State(s + 4).Move(lineLeft[s], 4965, 2130, 1290);
    Tou(s).SetLeft(touLeft[s]);
    Tou(s).SetStretch(true);
  }
}

Hero::Hero(Client& c) : Window(c.desktop, u"Hero"), client(c) {
  SetCaption(u"英雄榜");
  Move(0, 0, 528 * 15, 385 * 15);
  SetPicture(Picture::FromDesign(u"rounds", 528, 385));
  const float gradeLeft[] = {2130, 4110, 6045};
  for (int s = 0; s < 3; ++s) {
    Grade(s).SetLeft(gradeLeft[s]);
    sunScore(s).SetLeft(gradeLeft[s]);
    Tou(s).SetLeft(gradeLeft[s]);
    Tou(s).SetStretch(true);
  }
}

Information::Information(Client& c) : Window(c.desktop, u"Information"), client(c) {
  Move(0, 0, 220 * 15, 330 * 15);
  SetPicture(Picture::FromDesign(u"player card", 220, 330));
  Label* captions[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
  const char16_t* texts[] = {u"玩家昵称", u"性    别", u"所 在 地", u"积    分", u"信 用 度",
                             u"登录次数", u"掉线次数", u"胜场次数", u"败场次数"};
  for (int i = 0; i < 9; ++i) {
    captions[i]->SetCaption(texts[i]);
    captions[i]->Move(330, 600 + 480.0f * static_cast<float>(i));
    Inf(i).Move(1920, 600 + 480.0f * static_cast<float>(i));
  }
}

}  // namespace qv
