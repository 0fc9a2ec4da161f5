#include "platform/ui/ui_dump.h"

#include <cstdio>

#include "platform/text/gbk.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

namespace {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string PictureText(const Picture& p) {
  if (p.IsNothing()) return "none";
  std::string out = p.resourceId ? "#" + std::to_string(p.resourceId) : TextToUtf8(p.designName);
  if (out.empty()) out = "pixels";
  return out + " " + std::to_string(p.width) + "x" + std::to_string(p.height);
}

std::string Quoted(const std::u16string& text) { return "\"" + TextToUtf8(text) + "\""; }

void DumpChildren(const Container& box, int depth, std::string& out);

void DumpControl(const Control& c, int depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  out += TextToUtf8(c.DisplayName()) + " " + KindName(c.Kind());
  out += " (" + Num(c.Left()) + "," + Num(c.Top()) + " " + Num(c.Width()) + "x" + Num(c.Height()) + ")";
  out += c.Visible() ? " visible" : " hidden";
  if (!c.Enabled()) out += " disabled";
  out += " z=" + std::to_string(c.ZPosition());
  if (auto* img = dynamic_cast<const Image*>(&c)) {
    out += " pic=" + PictureText(img->GetPicture());
    if (img->Stretch()) out += " stretch";
  } else if (auto* box = dynamic_cast<const PictureBox*>(&c)) {
    out += " pic=" + PictureText(box->GetPicture());
  } else if (auto* label = dynamic_cast<const Label*>(&c)) {
    out += " caption=" + Quoted(label->Caption());
  } else if (auto* list = dynamic_cast<const ListBox*>(&c)) {
    out += " items=" + std::to_string(list->ListCount()) + " index=" + std::to_string(list->ListIndex());
    if (list->ListCount() > 0) out += " last=" + Quoted(list->Items().back());
  } else if (auto* text = dynamic_cast<const TextBox*>(&c)) {
    out += " text=" + Quoted(text->Text());
  }
  out += "\n";
  if (auto* box = dynamic_cast<const PictureBox*>(&c)) DumpChildren(*box, depth + 1, out);
}

void DumpChildren(const Container& box, int depth, std::string& out) {
  for (const Control* c : box.Children().FrontToBack()) DumpControl(*c, depth, out);
}

}  // namespace

std::string DumpWindow(const Window& w) {
  std::string out = TextToUtf8(w.Name()) + " hWnd=" + std::to_string(w.hWnd());
  out += " (" + Num(w.Left()) + "," + Num(w.Top()) + " " + Num(w.Width()) + "x" + Num(w.Height()) + " twips)";
  out += w.IsLoaded() ? "" : " unloaded";
  out += w.Visible() ? " visible" : " hidden";
  out += " state=" + std::to_string(w.WindowState());
  out += " caption=" + Quoted(w.Caption());
  if (!w.Tag().empty()) out += " tag=" + Quoted(w.Tag());
  out += " pic=" + PictureText(w.GetPicture());
  out += "\n";
  DumpChildren(w, 1, out);
  return out;
}

}  // namespace qv
