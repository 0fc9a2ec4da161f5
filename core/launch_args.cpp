#include "core/launch_args.h"

#include "platform/loop/errors.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

constexpr int kFields = 15;

std::u16string_view Trim(std::u16string_view s) {
  size_t a = s.find_first_not_of(u' ');
  if (a == std::u16string_view::npos) return {};
  size_t b = s.find_last_not_of(u' ');
  return s.substr(a, b - a + 1);
}

// A number field. The lobby leaves the fields of an unused connection mode
// empty; an empty field reads as 0.
int16_t Number16(std::u16string_view text) { return Trim(text).empty() ? int16_t{0} : CInt(text); }

// A port: a whole number 0 .. 65,535 (halves to even, as the other numbers).
int32_t Port(std::u16string_view text) {
  int32_t v = Trim(text).empty() ? 0 : CLng(text);
  if (v < 0 || v > 65535) Raise(kErrOverflow, "port out of range");
  return v;
}

std::u16string Credential(std::u16string_view text) {
  if (text.size() > 255) Raise(kErrOverflow, "proxy credential over 255 characters");
  return std::u16string(text);
}

}  // namespace

bool LaunchLineEmpty(std::u16string_view line) { return Trim(line).empty(); }

LaunchArgs ParseLaunchLine(std::u16string_view line, const LaunchPartCut& cut) {
  std::u16string_view s = Trim(line);
  if (s.empty()) Raise(kErrInvalidCall, "empty command line");
  LaunchArgs a;
  auto done = [&](int part) {
    if (cut) cut(a, part);
  };
  a.spectator = s.back() != u'$';
  done(kLaunchWatchingFlag);

  for (int k = 1; k <= kFields; ++k) {
    size_t i = s.find(u'$');
    if (i == std::u16string_view::npos) Raise(kErrInvalidCall, "command line ends before field " + std::to_string(k));
    std::u16string_view field = s.substr(0, i);
    s = s.substr(i + 1);
    switch (k) {
      case 1: a.userName = field; break;
      case 2: a.password = field; break;
      case 3: a.serverHost = field; break;
      case 4: a.serverPort = Port(field); break;
      case 5: a.roomTitle = field; break;
      case 6: a.proxyType = Number16(field); break;
      case 7: a.proxyHost = field; break;
      case 8: a.proxyPort = Port(field); break;
      case 9: a.proxyUser = Credential(field); break;
      case 10: a.proxyPassword = Credential(field); break;
      case 11: a.altLaunch = Val(field) == 1.0; break;
      case 12: a.lobbyTitle = field; break;
      case 13: a.windowCaption = field; break;
      case 14: a.propSwitch = Number16(field); break;
      case 15: a.pluginArg = Number16(field); break;
    }
    done(k);
  }
  // What follows the fifteenth "$" is the seat value of a watching line and
  // is ignored otherwise.
  if (a.spectator) {
    a.seatValue = CDbl(s);
    done(kLaunchSeatValue);
  }
  return a;
}

}  // namespace qv
