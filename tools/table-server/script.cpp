#include "script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/text/gbk.h"

namespace qv::tools {

namespace {

const std::map<std::string, uint8_t>& Names() {
  static const std::map<std::string, uint8_t> names = {
      {"DEAL", MSG_DEAL},
      {"BID", MSG_BID},
      {"BID_ANSWER", MSG_BID_ANSWER},
      {"PLAY", MSG_PLAY},
      {"PLAY_CARDS", MSG_PLAY_CARDS},
      {"SETTLEMENT", MSG_SETTLEMENT},
      {"PLAYER_STATE", MSG_PLAYER_STATE},
      {"LOGIN", MSG_LOGIN},
      {"CHAT", MSG_CHAT},
      {"PLAYER_INFO", MSG_PLAYER_INFO},
      {"PLAYER_REMOVED", MSG_PLAYER_REMOVED},
      {"TABLE_CLOSED", MSG_TABLE_CLOSED},
      {"READY", MSG_READY},
      {"KEEP_ALIVE", MSG_KEEP_ALIVE},
      {"RECONNECT", MSG_RECONNECT},
      {"RECONNECT_REPLY", MSG_RECONNECT_REPLY},
      {"PROP_44", MSG_PROP_44},
      {"PROP_REQUEST", MSG_PROP_REQUEST},
      {"PROP_CHEST_INFO", MSG_PROP_CHEST_INFO},
      {"COINS_SELF", MSG_COINS_SELF},
      {"COINS_OTHER", MSG_COINS_OTHER},
  };
  return names;
}

[[noreturn]] void Fault(int line, const std::string& what) {
  throw std::runtime_error("script line " + std::to_string(line) + ": " + what);
}

// A text's ${NAME} is the value of the environment variable NAME (empty
// when it is not set): a script names addresses that only the run knows
// (the page server's port).
std::string ExpandEnvironment(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t end = text.compare(i, 2, "${") == 0 ? text.find('}', i + 2) : std::string::npos;
    if (end == std::string::npos) {
      out += text[i++];
      continue;
    }
    if (const char* value = std::getenv(text.substr(i + 2, end - i - 2).c_str())) out += value;
    i = end + 1;
  }
  return out;
}

// Splits a step into words; a quoted text is one word, quotes kept.
std::vector<std::string> Words(const std::string& s, int line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size() || s[i] == '#') break;
    std::string w;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) {
      if (s[i] == '"') {
        w += s[i++];
        while (i < s.size() && s[i] != '"') {
          if (s[i] == '\\' && i + 1 < s.size()) ++i;
          w += s[i++];
        }
        if (i >= s.size()) Fault(line, "unclosed quote");
        w += s[i++];
      } else {
        w += s[i++];
      }
    }
    out.push_back(w);
  }
  return out;
}

uint32_t Number(const std::string& s, int line) {
  try {
    size_t used = 0;
    unsigned long v = std::stoul(s, &used, 0);
    if (used != s.size() || v > 0xFFFFFFFFul) throw std::out_of_range("");
    return static_cast<uint32_t>(v);
  } catch (const std::exception&) {
    Fault(line, "not a number: " + s);
  }
}

FieldSpec Field(const std::string& word, int line) {
  size_t eq = word.find('=');
  if (eq == std::string::npos) Fault(line, "a field needs name=value: " + word);
  std::string name = word.substr(0, eq), value = word.substr(eq + 1);
  FieldSpec f;
  auto offset = [&](size_t prefix) {
    uint32_t at = Number(name.substr(prefix), line);
    if (at >= kFrameSize) Fault(line, "offset beyond the frame: " + name);
    return static_cast<int>(at);
  };
  if (name == "seat") {
    f.kind = FieldSpec::Kind::Byte;
    f.at = kFrameSeatFlag;
  } else if (name.rfind("u16be", 0) == 0) {
    f.kind = FieldSpec::Kind::U16BE;
    f.at = offset(5);
  } else if (name.rfind("u32be", 0) == 0) {
    f.kind = FieldSpec::Kind::U32BE;
    f.at = offset(5);
  } else if (name.rfind("u32le", 0) == 0) {
    f.kind = FieldSpec::Kind::U32LE;
    f.at = offset(5);
  } else if (name.rfind("text", 0) == 0) {
    f.kind = FieldSpec::Kind::Text;
    f.at = offset(4);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') Fault(line, "a text is quoted: " + word);
    f.text = ExpandEnvironment(value.substr(1, value.size() - 2));
    return f;
  } else if (name.rfind("hex", 0) == 0) {
    f.kind = FieldSpec::Kind::Bytes;
    f.at = offset(3);
    if (value.empty() || value.size() % 2 != 0) Fault(line, "a hex run has two digits a byte: " + word);
    for (size_t i = 0; i < value.size(); i += 2) {
      const std::string pair = value.substr(i, 2);
      if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
        Fault(line, "not hex: " + pair);
      f.bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    if (f.at + f.bytes.size() > static_cast<size_t>(kFrameSize)) Fault(line, "hex run past the frame: " + name);
    return f;
  } else if (name.size() > 1 && name[0] == 'b' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    f.kind = FieldSpec::Kind::Byte;
    f.at = offset(1);
  } else {
    Fault(line, "unknown field: " + name);
  }
  int width = f.kind == FieldSpec::Kind::Byte ? 1 : f.kind == FieldSpec::Kind::U16BE ? 2 : 4;
  if (f.at + width > kFrameSize) Fault(line, "field runs past the frame: " + name);
  f.value = Number(value, line);
  return f;
}

}  // namespace

std::string MessageName(uint8_t msgNo) {
  for (const auto& [name, no] : Names())
    if (no == msgNo) return name;
  return std::to_string(msgNo);
}

int MessageNumber(const std::string& word) {
  auto it = Names().find(word);
  if (it != Names().end()) return it->second;
  if (!word.empty() && std::all_of(word.begin(), word.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) &&
      word.size() <= 3) {
    int v = std::stoi(word);
    return v <= 255 ? v : -1;
  }
  return -1;
}

namespace {

constexpr int kIncludeDepth = 8;

std::string ReadScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read script " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

Script Parse(const std::string& text, const std::string& folder, const std::string& file, int depth);

}  // namespace

Script ParseScript(const std::string& text, const std::string& folder) { return Parse(text, folder, "", 0); }

Script LoadScript(const std::string& path) { return Parse(ReadScriptFile(path), FolderOf(path), "", 0); }

std::string Where(const Step& step) {
  return (step.file.empty() ? "" : step.file + " ") + "line " + std::to_string(step.line);
}

namespace {

Script Parse(const std::string& text, const std::string& folder, const std::string& file, int depth) {
  // Join continuation lines first.
  std::vector<std::pair<int, std::string>> logical;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    bool blank = raw.find_first_not_of(" \t") == std::string::npos;
    if (blank) continue;
    bool cont = (raw[0] == ' ' || raw[0] == '\t');
    size_t first = raw.find_first_not_of(" \t");
    if (raw[first] == '#') continue;
    if (cont && !logical.empty())
      logical.back().second += " " + raw;
    else
      logical.emplace_back(lineNo, raw);
  }

  Script script;
  for (const auto& [line, content] : logical) {
    auto words = Words(content, line);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    Step step;
    step.line = line;
    step.file = file;
    auto fault = [&](const std::string& what) {
      throw std::runtime_error("script " + (file.empty() ? "" : file + " ") + "line " + std::to_string(line) + ": " + what);
    };
    if (verb == "include") {
      if (words.size() != 2) fault("include takes one script name");
      const std::string& name = words[1];
      if (folder.empty()) fault("include without a script folder");
      if (name.find('/') != std::string::npos || name.rfind("..", 0) == 0) fault("include names a script of the same folder");
      if (depth >= kIncludeDepth) fault("includes nested too deep");
      Script inner;
      try {
        inner = Parse(ReadScriptFile(folder + "/" + name), folder, name, depth + 1);
      } catch (const std::runtime_error& e) {
        fault(std::string("in ") + name + ": " + e.what());
      }
      for (Step& st : inner.steps) script.steps.push_back(std::move(st));
      script.ignored.insert(script.ignored.end(), inner.ignored.begin(), inner.ignored.end());
      continue;
    }
    if (verb == "ignore") {
      for (size_t i = 1; i < words.size(); ++i) {
        int no = MessageNumber(words[i]);
        if (no < 0) Fault(line, "unknown message: " + words[i]);
        script.ignored.push_back(static_cast<uint8_t>(no));
      }
      continue;
    }
    if (verb == "wait") {
      if (words.size() != 2) Fault(line, "wait takes milliseconds");
      step.verb = Step::Verb::Wait;
      step.waitMs = static_cast<int>(Number(words[1], line));
    } else if (verb == "close" || verb == "hold" || verb == "down" || verb == "up") {
      if (words.size() != 1) Fault(line, verb + " takes nothing");
      step.verb = verb == "close"  ? Step::Verb::Close
                  : verb == "hold" ? Step::Verb::Hold
                  : verb == "down" ? Step::Verb::Down
                                   : Step::Verb::Up;
    } else if (verb == "say") {
      if (words.size() < 2) Fault(line, "say needs a text");
      step.verb = Step::Verb::Say;
      for (size_t i = 1; i < words.size(); ++i) step.said += (i > 1 ? " " : "") + words[i];
    } else if (verb == "expect" || verb == "send") {
      step.verb = verb == "expect" ? Step::Verb::Expect : Step::Verb::Send;
      if (words.size() < 2) Fault(line, verb + " needs a message");
      int no = MessageNumber(words[1]);
      if (no < 0) Fault(line, "unknown message: " + words[1]);
      step.msgNo = static_cast<uint8_t>(no);
      for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "exact" && step.verb == Step::Verb::Expect) {
          step.exact = true;
          continue;
        }
        if (words[i].rfind("within=", 0) == 0 && step.verb == Step::Verb::Expect) {
          step.withinMs = static_cast<int>(Number(words[i].substr(7), line));
          continue;
        }
        step.fields.push_back(Field(words[i], line));
      }
    } else {
      Fault(line, "unknown step: " + verb);
    }
    script.steps.push_back(std::move(step));
  }
  return script;
}

}  // namespace

Frame BuildFrame(const Step& step) {
  Frame f{};
  f[kFrameMsgNo] = step.msgNo;
  for (const auto& fs : step.fields) {
    switch (fs.kind) {
      case FieldSpec::Kind::Byte: f[fs.at] = static_cast<uint8_t>(fs.value); break;
      case FieldSpec::Kind::U16BE: FramePutU16BE(f, fs.at, static_cast<uint16_t>(fs.value)); break;
      case FieldSpec::Kind::U32BE: FramePutU32BE(f, fs.at, fs.value); break;
      case FieldSpec::Kind::U32LE: FramePutU32LE(f, fs.at, fs.value); break;
      case FieldSpec::Kind::Text: {
        std::string gbk = TextToGbk(Utf8ToText(fs.text));
        for (size_t i = 0; i < gbk.size() && fs.at + i < kFrameSize; ++i) f[fs.at + i] = static_cast<uint8_t>(gbk[i]);
        break;
      }
      case FieldSpec::Kind::Bytes:
        std::copy(fs.bytes.begin(), fs.bytes.end(), f.begin() + fs.at);
        break;
    }
  }
  return f;
}

std::string Mismatch(const Step& step, const Frame& frame) {
  std::ostringstream out;
  if (frame[kFrameMsgNo] != step.msgNo) {
    out << "message " << MessageName(frame[kFrameMsgNo]) << ", expected " << MessageName(step.msgNo);
    return out.str();
  }
  for (const auto& fs : step.fields) {
    uint32_t got = 0;
    switch (fs.kind) {
      case FieldSpec::Kind::Byte: got = frame[fs.at]; break;
      case FieldSpec::Kind::U16BE: got = FrameU16BE(frame, fs.at); break;
      case FieldSpec::Kind::U32BE: got = FrameU32BE(frame, fs.at); break;
      case FieldSpec::Kind::U32LE: got = FrameU32LE(frame, fs.at); break;
      case FieldSpec::Kind::Text: {
        std::string want = TextToGbk(Utf8ToText(fs.text));
        bool same = true;
        for (size_t i = 0; i < want.size(); ++i)
          if (fs.at + i >= kFrameSize || frame[fs.at + i] != static_cast<uint8_t>(want[i])) same = false;
        if (fs.at + want.size() < kFrameSize && frame[fs.at + want.size()] != 0) same = false;
        if (!same) out << "text at " << fs.at << " is \"" << TextToUtf8(FrameText(frame, fs.at, kFrameSize - 1)) << "\", expected \"" << fs.text << "\"; ";
        continue;
      }
      case FieldSpec::Kind::Bytes:
        for (size_t i = 0; i < fs.bytes.size(); ++i)
          if (frame[fs.at + i] != fs.bytes[i])
            out << "byte " << fs.at + i << " is " << int{frame[fs.at + i]} << ", expected " << int{fs.bytes[i]} << "; ";
        continue;
    }
    if (got != fs.value) out << "field at " << fs.at << " is " << got << ", expected " << fs.value << "; ";
  }
  if (step.exact) {
    std::array<bool, kFrameSize> named{};
    named[kFrameMsgNo] = true;
    for (const auto& fs : step.fields) {
      size_t width = fs.kind == FieldSpec::Kind::Byte    ? 1
                     : fs.kind == FieldSpec::Kind::U16BE ? 2
                     : fs.kind == FieldSpec::Kind::Text  ? TextToGbk(Utf8ToText(fs.text)).size() + 1
                     : fs.kind == FieldSpec::Kind::Bytes ? fs.bytes.size()
                                                         : 4;
      for (size_t i = 0; i < width && fs.at + i < kFrameSize; ++i) named[fs.at + i] = true;
    }
    for (int i = 0; i < kFrameSize; ++i)
      if (!named[i] && frame[i] != 0) out << "byte " << i << " is " << int{frame[i]} << ", expected 0; ";
  }
  return out.str();
}

namespace {
std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}
}  // namespace

std::string Describe(const Frame& f) {
  std::ostringstream out;
  uint8_t no = f[kFrameMsgNo];
  out << MessageName(no) << "(" << int{no} << ") seat=" << int{f[kFrameSeatFlag]};
  auto text = [&](int from, int last) { return TextToUtf8(FrameText(f, from, last)); };
  auto name = [&](int from, int last) { return TextToUtf8(FrameSingleByteText(f, from, last)); };
  switch (no) {
    case MSG_LOGIN:
    case MSG_RECONNECT:
      if (f[14] == 1) {  // from the client
        out << " user=\"" << text(16, 31) << "\" dialect=" << FrameU32BE(f, 8) << " b14=" << int{f[14]};
      } else {
        out << " result=" << int{f[15]};
      }
      break;
    case MSG_CHAT:
    case MSG_TABLE_CLOSED:
      out << " kind=" << FrameU32BE(f, kFrameChatKind) << " b11=" << int{f[11]} << " text=\"" << text(16, 215) << "\"";
      break;
    case MSG_PLAYER_STATE:
      out << " b11=" << int{f[11]} << " b15=" << int{f[15]};
      break;
    case MSG_READY:
      out << " b15=" << int{f[15]} << " name=\"" << name(16, 31) << "\"";
      break;
    case MSG_BID:
      out << " answered=" << int{f[11]} << " kind=" << int{f[12]} << " next=" << int{f[15]};
      if (f[11] && f[12] == 1)
        out << " counts=" << int{f[116]} << ":" << int{f[119]} << "," << int{f[117]} << ":" << int{f[120]} << ","
            << int{f[118]} << ":" << int{f[121]} << " bottom=" << Hex32(FrameU32LE(f, 16)) << ","
            << Hex32(FrameU32LE(f, 20));
      break;
    case MSG_BID_ANSWER:
      out << " answer=" << int{f[11]};
      break;
    case MSG_PLAY:
      out << " next=" << int{f[11]} << " lead=" << int{f[15]} << " cards=" << int{f[17]} << " type=" << int{f[18]}
          << " seconds=" << int{f[255]};
      if (f[17] > 0 && f[17] <= 20) {
        out << " codes=";
        for (int k = 0; k < f[17]; ++k) out << (k ? "," : "") << Hex32(FrameU32LE(f, 20 + 4 * k));
      }
      if (f[8] == 1) out << " takes=" << int{f[100]};
      break;
    case MSG_SETTLEMENT:
      out << " stake=" << FrameU32BE(f, 8) << " unit=" << int{f[15]} << " shown=" << int{f[176]} << ","
          << int{f[177]};
      for (int k = 0; k < 3; ++k)
        // The sign byte: 0 for a loss, anything else a gain.
        out << " [" << int{f[184 + k]} << ": " << (f[216 + k] == 0 ? "-" : "+") << FrameAmount64LE(f, 220 + 8 * k)
            << " level " << int{f[244 + k]} << "]";
      out << " fee=" << int{f[251]};
      break;
    case MSG_PLAYER_INFO:
      out << " b226=" << int{f[226]} << " account=\"" << name(168, 183) << "\" nickname=\"" << text(16, 47)
          << "\" ready=" << int{f[208]};
      break;
    case MSG_PLAYER_REMOVED:
      out << " name=\"" << name(16, 31) << "\" b8=" << int{f[8]} << " b11=" << int{f[11]};
      break;
    case MSG_COINS_SELF:
    case MSG_COINS_OTHER:
      out << " sign=" << int{f[16]} << " amount=" << std::fixed << std::setprecision(0) << FrameAmount64LE(f, 17);
      if (no == MSG_COINS_OTHER) out << " account=\"" << text(25, 41) << "\"";
      break;
    case MSG_PLAY_CARDS:
      out << " b15=" << int{f[15]} << " wild=" << int{f[16]} << " cards=" << int{f[17]} << " type=" << int{f[18]};
      if (f[17] > 0 && f[17] <= 20) {
        out << " ids=";
        for (int k = 0; k < f[17]; ++k) out << (k ? "," : "") << int{f[20 + k]};
      }
      break;
    case MSG_DEAL:
      out << " wild=" << Hex32(FrameU32BE(f, 8)) << " cards=" << int{f[15]} << " bottom=" << Hex32(FrameU32LE(f, 88))
          << "," << Hex32(FrameU32LE(f, 92)) << " fee=\"" << text(117, 136) << "\" serial=" << int{f[268]} << "."
          << int{f[269]} << "." << int{f[270]} << "." << int{f[271]};
      break;
    default:
      break;
  }
  if (f[260] || f[261]) out << " echo=" << int{f[260]} << "," << int{f[261]};
  return out.str();
}

}  // namespace qv::tools
