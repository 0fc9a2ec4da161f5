// The stand-in props plug-in: PropDll.so, built from the plug-in's C header
// alone. It reads a script, PropDll.txt beside the library, that sets its
// answers and the outputs it queues, and journals every call with its
// arguments, one line each, to the file the script names. See README.md.
//
// Built with PROP_PLUGIN_FAULT set, it is one of the broken plug-ins the
// tests load: 1 no entry, 2 another version, 3 a null member.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "props/prop_plugin_abi.h"

#ifndef PROP_PLUGIN_FAULT
#define PROP_PLUGIN_FAULT 0
#endif

namespace {

struct Output {
  int16_t kind = -1;
  std::string text;
  std::vector<uint8_t> frame;
  std::vector<int32_t> rect, style;
};

struct Script {
  std::string journal;
  bool initdll = true;
  bool baoinfo = false;
  bool userinfo = true;
  bool video = false;
  int32_t chests[20] = {};
  int32_t centre[2] = {};
  int32_t seats[6] = {};
  int32_t anchor[2] = {};
  int16_t anim[2] = {50, 10};
  int32_t chestSize[2] = {0, 0};
  int32_t prizeSize[2] = {0, 0};
  int scoreAfter = 0;  // asks answered with 0 before the answer 1
  std::string lines[3], names[3], prizes[3];
  double gold[3] = {};
  // Outputs by trigger: "init", "userinfo", "msg N", "key N".
  std::multimap<std::string, Output> outputs;
};

struct Plugin {
  Script script;
  std::FILE* journal = nullptr;
  std::deque<Output> queue;
  int scoreAsks = 0;
};

std::string Folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Folder), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// One output from the words after "out TRIGGER": "sysmsg TEXT",
// "label W H L T INTERVAL FIRINGS SIZE COLOUR ALIGN TEXT", "frame MSGNO
// [AT:BYTE ...]", "short-frame N", "click TEXT", "key TEXT", "hover TEXT",
// "kind N TEXT".
bool ParseOutput(std::istringstream& in, Output& o) {
  std::string what;
  in >> what;
  auto rest = [&] {
    std::string r;
    std::getline(in, r);
    const auto b = r.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : r.substr(b);
  };
  if (what == "sysmsg") {
    o.kind = 0, o.text = rest();
  } else if (what == "label") {
    o.kind = 1;
    o.rect.resize(4);
    o.style.resize(5);
    for (auto& v : o.rect) in >> v;
    for (auto& v : o.style) in >> v;
    o.text = rest();
  } else if (what == "frame") {
    o.kind = 2;
    o.frame.assign(272, 0);
    int msgNo = 0;
    in >> msgNo;
    o.frame[3] = static_cast<uint8_t>(msgNo);
    std::string pair;
    while (in >> pair) {
      const auto colon = pair.find(':');
      if (colon == std::string::npos) continue;
      const int at = std::atoi(pair.substr(0, colon).c_str());
      if (at >= 0 && at < 272) o.frame[at] = static_cast<uint8_t>(std::atoi(pair.substr(colon + 1).c_str()));
    }
  } else if (what == "short-frame") {
    int n = 0;
    in >> n;
    o.kind = 2, o.frame.assign(n > 0 ? n : 0, 0);
  } else if (what == "click" || what == "key" || what == "hover") {
    o.kind = what == "click" ? 3 : what == "key" ? 4 : 5;
    o.text = rest();
  } else if (what == "kind") {
    int k = 0;
    in >> k;
    o.kind = static_cast<int16_t>(k), o.text = rest();
  } else {
    return false;
  }
  return true;
}

void ReadScript(Script& s, const std::string& folder) {
  std::ifstream file(folder + "/PropDll.txt");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    if (!(in >> key) || key[0] == '#') continue;
    auto rest = [&] {
      std::string r;
      std::getline(in, r);
      const auto b = r.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : r.substr(b);
    };
    int a = 0, b = 0;
    if (key == "journal") {
      s.journal = rest();
      if (!s.journal.empty() && s.journal[0] != '/') s.journal = folder + "/" + s.journal;
    } else if (key == "initdll") {
      in >> a, s.initdll = a != 0;
    } else if (key == "baoinfo") {
      in >> a, s.baoinfo = a != 0;
    } else if (key == "userinfo") {
      in >> a, s.userinfo = a != 0;
    } else if (key == "video") {
      in >> a, s.video = a != 0;
    } else if (key == "chests") {
      for (auto& v : s.chests) in >> v;
    } else if (key == "centre") {
      in >> s.centre[0] >> s.centre[1];
    } else if (key == "seats") {
      for (auto& v : s.seats) in >> v;
    } else if (key == "anchor") {
      in >> s.anchor[0] >> s.anchor[1];
    } else if (key == "anim") {
      in >> a >> b, s.anim[0] = static_cast<int16_t>(a), s.anim[1] = static_cast<int16_t>(b);
    } else if (key == "chestsize") {
      in >> s.chestSize[0] >> s.chestSize[1];
    } else if (key == "prizesize") {
      in >> s.prizeSize[0] >> s.prizeSize[1];
    } else if (key == "score") {
      in >> s.scoreAfter;
    } else if (key == "seat") {  // seat S NAME GOLD [PRIZES [LINES]]
      std::string name, prizes, lines;
      double gold = 0;
      in >> a >> name >> gold >> prizes >> lines;
      if (a < 0 || a > 2) continue;
      s.names[a] = name == "-" ? "" : name;
      s.gold[a] = gold;
      s.prizes[a] = prizes == "-" ? "" : prizes;
      s.lines[a] = lines == "-" ? "" : lines;
    } else if (key == "out") {
      std::string trigger;
      in >> trigger;
      if (trigger == "msg" || trigger == "key") {
        in >> a;
        trigger += " " + std::to_string(a);
      }
      Output o;
      if (ParseOutput(in, o)) s.outputs.emplace(trigger, o);
    }
  }
}

void Journal(Plugin* p, const std::string& line) {
  if (!p->journal) return;
  std::fputs((line + "\n").c_str(), p->journal);
  std::fflush(p->journal);
}

std::string Text(const QvPropText* t) {
  if (!t || t->length < 0 || t->length > t->capacity) return "<bad>";
  return std::string(t->bytes, t->length);
}

void Put(QvPropText* t, const std::string& v) {
  const auto n = static_cast<int32_t>(std::min<size_t>(v.size(), static_cast<size_t>(t->capacity)));
  std::memcpy(t->bytes, v.data(), n);
  t->length = n;
}

void Queue(Plugin* p, const std::string& trigger) {
  auto [from, to] = p->script.outputs.equal_range(trigger);
  for (auto it = from; it != to; ++it) p->queue.push_back(it->second);
}

// A picture of the given size in one colour.
void Paint(QvPropPicture* pic, const int32_t* size, uint32_t colour) {
  const int64_t n = int64_t{size[0]} * size[1];
  if (size[0] < 1 || size[1] < 1 || n > pic->capacity) {
    pic->width = pic->height = 0;
    return;
  }
  for (int64_t i = 0; i < n; ++i) pic->pixels[i] = colour;
  pic->width = size[0], pic->height = size[1];
}

Plugin* Self(QvPropObject* o) { return reinterpret_cast<Plugin*>(o); }

QvPropObject* Create() {
  auto* p = new Plugin;
  ReadScript(p->script, Folder());
  if (!p->script.journal.empty()) p->journal = std::fopen(p->script.journal.c_str(), "a");
  Journal(p, "create");
  return reinterpret_cast<QvPropObject*>(p);
}

void Destroy(QvPropObject* o) {
  Plugin* p = Self(o);
  Journal(p, "destroy");
  if (p->journal) std::fclose(p->journal);
  delete p;
}

qv_bool Initdll(QvPropObject* o, QvPropText* user, QvPropText* credential, const char* dll, int32_t dllLength,
                int32_t window, const char* key, int32_t keyLength, QvPropObject* handle, int16_t* sizeMode,
                int16_t* pluginArg, int16_t one, int16_t six) {
  Plugin* p = Self(o);
  std::ostringstream j;
  j << "Initdll " << Text(user) << " " << Text(credential) << " " << std::string(dll, dllLength) << " "
    << (window != 0 ? "window" : "no-window") << " " << std::string(key, keyLength) << " "
    << (handle == o ? "self" : "other") << " " << *sizeMode << " " << *pluginArg << " " << one << " " << six;
  Journal(p, j.str());
  if (p->script.initdll) Queue(p, "init");
  return p->script.initdll;
}

qv_bool GetBaoInfo(QvPropObject* o, int32_t* chests, int32_t* centre, int32_t* seats, int32_t* anchor,
                   int16_t* anim, QvPropPicture* chestPicture, int32_t* chestSize, QvPropPicture* prizePicture,
                   int32_t* prizeSize) {
  Plugin* p = Self(o);
  const Script& s = p->script;
  Journal(p, std::string("GetBaoInfo ") + (s.baoinfo ? "1" : "0"));
  if (!s.baoinfo) return 0;
  std::memcpy(chests, s.chests, sizeof s.chests);
  std::memcpy(centre, s.centre, sizeof s.centre);
  std::memcpy(seats, s.seats, sizeof s.seats);
  std::memcpy(anchor, s.anchor, sizeof s.anchor);
  anim[0] = s.anim[0], anim[1] = s.anim[1];
  std::memcpy(chestSize, s.chestSize, sizeof s.chestSize);
  std::memcpy(prizeSize, s.prizeSize, sizeof s.prizeSize);
  Paint(chestPicture, s.chestSize, 0x00206090);
  Paint(prizePicture, s.prizeSize, 0x0000D0FF);
  return 1;
}

int16_t CheckSendBuff(QvPropObject* o) { return static_cast<int16_t>(Self(o)->queue.size()); }

void GetSendBuff(QvPropObject* o, QvPropPicture*, QvPropText* text, QvPropBytes* frame, int16_t* kind,
                 QvPropInts* rect, QvPropInts* style) {
  Plugin* p = Self(o);
  if (p->queue.empty()) return;
  const Output out = p->queue.front();
  p->queue.pop_front();
  Journal(p, "GetSendBuff " + std::to_string(out.kind));
  *kind = out.kind;
  if (!out.text.empty() || out.kind <= 1) Put(text, out.text);
  if (out.kind == 2 && static_cast<int32_t>(out.frame.size()) <= frame->capacity) {
    std::memcpy(frame->bytes, out.frame.data(), out.frame.size());
    frame->length = static_cast<int32_t>(out.frame.size());
  }
  if (out.kind == 1) {
    std::memcpy(rect->values, out.rect.data(), out.rect.size() * sizeof(int32_t));
    rect->length = static_cast<int32_t>(out.rect.size());
    std::memcpy(style->values, out.style.data(), out.style.size() * sizeof(int32_t));
    style->length = static_cast<int32_t>(out.style.size());
  }
}

int16_t GetScoreInfo(QvPropObject* o, QvPropText* lines, double* gold, QvPropText* seatTexts) {
  Plugin* p = Self(o);
  const Script& s = p->script;
  const bool ready = p->scoreAsks++ >= s.scoreAfter;
  Journal(p, std::string("GetScoreInfo ") + (ready ? "1" : "0"));
  if (!ready) return 0;
  for (int i = 0; i < 3; ++i) {
    Put(&lines[i], s.lines[i]);
    gold[i] = s.gold[i];
    Put(&seatTexts[i], s.names[i]);
    Put(&seatTexts[3 + i], s.prizes[i]);
  }
  p->scoreAsks = 0;
  return 1;
}

void InitShowEnd(QvPropObject* o) { Journal(Self(o), "InitShowEnd"); }
void InitShowNext(QvPropObject* o, qv_bool v) { Journal(Self(o), std::string("InitShowNext ") + (v ? "1" : "0")); }
void ShowGif(QvPropObject* o, int16_t which, qv_bool v) {
  Journal(Self(o), "ShowGif " + std::to_string(which) + (v ? " 1" : " 0"));
}
void InitExit(QvPropObject* o, int16_t* code) { Journal(Self(o), "InitExit " + std::to_string(*code)); }

void Rec_MSG(QvPropObject* o, uint8_t* frame) {
  Plugin* p = Self(o);
  Journal(p, "Rec_MSG " + std::to_string(frame[3]));
  Queue(p, "msg " + std::to_string(frame[3]));
}

qv_bool SetUserinfo(QvPropObject* o, QvPropText* nickname, QvPropText* user, uint8_t* seatFlag, int16_t* seat,
                    qv_bool credit, uint8_t* gender, QvPropText* extra, QvPropText* avatar) {
  Plugin* p = Self(o);
  std::ostringstream j;
  j << "SetUserinfo " << Text(nickname) << " " << Text(user) << " " << int(*seatFlag) << " " << *seat << " "
    << (credit ? 1 : 0) << " " << int(*gender) << " " << Text(extra) << " " << Text(avatar);
  Journal(p, j.str());
  Queue(p, "userinfo");
  return p->script.userinfo;
}

void ClearUser(QvPropObject* o, int16_t seat) { Journal(Self(o), "ClearUser " + std::to_string(seat)); }
void RecState(QvPropObject* o, int16_t kind, qv_bool state, int16_t seat) {
  Journal(Self(o), "rec_state " + std::to_string(kind) + (state ? " 1 " : " 0 ") + std::to_string(seat));
}
void SetBankState(QvPropObject* o, int16_t state) { Journal(Self(o), "setbankstate " + std::to_string(state)); }
void SetKeyDown(QvPropObject* o, int16_t* key) {
  Plugin* p = Self(o);
  Journal(p, "SetKeyDown " + std::to_string(*key));
  Queue(p, "key " + std::to_string(*key));
}
qv_bool ShowDravikVideo(QvPropObject* o, int16_t pane, qv_bool show, int16_t zero) {
  Plugin* p = Self(o);
  Journal(p, "ShowDravikVideo " + std::to_string(pane) + (show ? " 1 " : " 0 ") + std::to_string(zero));
  return p->script.video;
}
void FixBuffPos(QvPropObject* o) { Journal(Self(o), "FixBuffPos"); }
void UpdataMyProp(QvPropObject* o, qv_bool v) { Journal(Self(o), std::string("UpdataMyProp ") + (v ? "1" : "0")); }

QvPropDllTable MakeTable() {
  QvPropDllTable t{};
  t.version = QV_PROP_ABI_VERSION;
  t.size = sizeof(QvPropDllTable);
  t.create = Create;
  t.destroy = Destroy;
  t.Initdll = Initdll;
  t.GetBaoInfo = GetBaoInfo;
  t.CheckSendBuff = CheckSendBuff;
  t.GetSendBuff = GetSendBuff;
  t.GetScoreInfo = GetScoreInfo;
  t.InitShowEnd = InitShowEnd;
  t.InitShowNext = InitShowNext;
  t.ShowGif = ShowGif;
  t.InitExit = InitExit;
  t.Rec_MSG = Rec_MSG;
  t.SetUserinfo = SetUserinfo;
  t.ClearUser = ClearUser;
  t.rec_state = RecState;
  t.setbankstate = SetBankState;
  t.SetKeyDown = SetKeyDown;
  t.ShowDravikVideo = ShowDravikVideo;
  t.FixBuffPos = FixBuffPos;
  t.UpdataMyProp = UpdataMyProp;
#if PROP_PLUGIN_FAULT == 2
  t.version = QV_PROP_ABI_VERSION + 1;
#elif PROP_PLUGIN_FAULT == 3
  t.ShowGif = nullptr;
#endif
  return t;
}

}  // namespace

#if PROP_PLUGIN_FAULT != 1
extern "C" __attribute__((visibility("default"))) const QvPropDllTable* qv_prop_dll_table(void) {
  static const QvPropDllTable table = MakeTable();
  return &table;
}
#else
extern "C" __attribute__((visibility("default"))) const QvPropDllTable* qv_prop_dll_other(void) {
  static const QvPropDllTable table = MakeTable();
  return &table;
}
#endif
