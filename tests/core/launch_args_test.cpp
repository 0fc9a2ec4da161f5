#include "core/launch_args.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/errors.h"
#include "support/print.h"

namespace qv {
namespace {

std::u16string Line(std::u16string f11 = u"0", std::u16string port = u"4000", std::u16string tail = u"") {
  return u"alice$pw$10.0.0.7$" + port + u"$新手房$0$$$$$" + f11 + u"$Lobby X$Table X$1$7$" + tail;
}

TEST(LaunchArgsTest, FullDirectLine) {
  LaunchArgs a = ParseLaunchLine(Line());
  EXPECT_EQ(a.userName, u"alice");
  EXPECT_EQ(a.password, u"pw");
  EXPECT_EQ(a.serverHost, u"10.0.0.7");
  EXPECT_EQ(a.serverPort, 4000);
  EXPECT_EQ(a.roomTitle, u"新手房");
  EXPECT_EQ(a.proxyType, PROXY_DIRECT);
  EXPECT_EQ(a.proxyHost, u"");
  EXPECT_FALSE(a.altLaunch);
  EXPECT_EQ(a.lobbyTitle, u"Lobby X");
  EXPECT_EQ(a.windowCaption, u"Table X");
  EXPECT_EQ(a.propSwitch, 1);
  EXPECT_EQ(a.pluginArg, 7);
  EXPECT_FALSE(a.spectator);
}

TEST(LaunchArgsTest, FieldVariants) {
  struct Case {
    std::u16string line;
    bool altLaunch;
    int32_t port;
  } cases[] = {
      {Line(u"1"), true, 4000},
      {Line(u"1.0"), true, 4000},
      {Line(u"01"), true, 4000},
      {Line(u"1abc"), true, 4000},
      {Line(u"2"), false, 4000},
      {Line(u"x"), false, 4000},
      {Line(u"0", u"40000"), false, 40000},  // ports reach 65,535
      {Line(u"0", u"65535"), false, 65535},
      {u"   " + Line() + u"  ", false, 4000},  // blanks at both ends dropped
      {Line(u"0", u"4000", u"extra$"), false, 4000},  // a sixteenth field is ignored
  };
  for (const auto& k : cases) {
    LaunchArgs a = ParseLaunchLine(k.line);
    EXPECT_EQ(a.altLaunch, k.altLaunch) << testing::PrintToString(k.line);
    EXPECT_EQ(a.serverPort, k.port);
    EXPECT_FALSE(a.spectator);
  }
  // Blanks inside a field stay.
  EXPECT_EQ(ParseLaunchLine(u"a b$" + Line().substr(6)).userName, u"a b");
}

TEST(LaunchArgsTest, BadLinesRaiseTheStartupErrorAfterTheCutPartsWereHandedOn) {
  std::u16string tooLong(256, u'u');
  struct Case {
    std::u16string line;
    int lastCut;  // the last part handed on before the fault
  } cases[] = {
      {u"alice$pw$host$4000$room$0$", 6},                       // too few fields
      {u"alice$pw$host$4000$room$0$$$$$0$L$T$1$", 14},          // ends before its fifteenth "$"
      {Line(u"0", u"65536"), 3},                                // port out of range
      {Line(u"0", u"-1"), 3},
      {Line(u"0", u"port"), 3},                                 // not a number
      {u"alice$pw$h$1$r$zero$$$$$0$L$T$1$7$", 5},               // field 6
      {u"alice$pw$h$1$r$0$$$" + tooLong + u"$$0$L$T$1$7$", 8},  // field 9 too long
      {u"alice$pw$h$1$r$0$$$$$0$L$T$40000$7$", 13},             // field 14 beyond 16 bits
      {u"alice$pw$h$1$r$0$$$$$0$L$T$1$x$", 14},                 // field 15
      {Line(u"0", u"4000", u"seat"), 15},                       // watching, seat not a number
  };
  for (const auto& k : cases) {
    std::vector<int> parts;
    std::u16string lobbyTitle;
    auto cut = [&](const LaunchArgs& a, int part) {
      parts.push_back(part);
      if (part == 12) lobbyTitle = a.lobbyTitle;
    };
    EXPECT_THROW(ParseLaunchLine(k.line, cut), RuntimeError) << testing::PrintToString(k.line);
    std::vector<int> expected;
    for (int p = kLaunchWatchingFlag; p <= k.lastCut; ++p) expected.push_back(p);
    EXPECT_EQ(parts, expected) << testing::PrintToString(k.line);
    EXPECT_EQ(lobbyTitle.empty(), k.lastCut < 12);
  }
  EXPECT_TRUE(LaunchLineEmpty(u"   "));
  EXPECT_FALSE(LaunchLineEmpty(u"$"));
}

TEST(LaunchArgsTest, WatchingLineCarriesTheSeatValueAfterTheFields) {
  LaunchArgs a = ParseLaunchLine(Line(u"0", u"4000", u"3"));
  EXPECT_TRUE(a.spectator);
  EXPECT_EQ(a.seatValue, 3.0);
  EXPECT_EQ(a.serverPort, 4000);
  EXPECT_EQ(a.lobbyTitle, u"Lobby X");
}

}  // namespace
}  // namespace qv
