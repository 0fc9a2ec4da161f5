#include "table/layout/banners.h"

#include "core/client.h"
#include "core/main_form.h"
#include "platform/ui/web_browser.h"

namespace qv {

namespace {

// Binds a document variable to a pane's document: the earlier document
// raises nothing any more; a document that is not HTML binds nothing.
void Bind(std::shared_ptr<HtmlDocument>& var, const std::shared_ptr<HtmlDocument>& doc,
          std::function<bool()> sink) {
  if (var) var->oncontextmenu = nullptr;
  var.reset();
  if (!doc || !doc->IsHtml()) return;
  var = doc;
  var->oncontextmenu = std::move(sink);
}

void PlaceOver(WebBrowser& pane, const Control& frame) {
  pane.SetTop(frame.Top());
  pane.SetLeft(frame.Left());
  pane.SetVisible(true);
  pane.ZOrder(0);
}

}  // namespace

void ConnectBannerEvents(Client& c, MainForm& t) {
  t.WebBrowser1.onDownloadComplete = [&c] { WebBrowser1_DownloadComplete(c); };
  t.WebBrowser2.onDownloadComplete = [&c] { WebBrowser2_DownloadComplete(c); };
  t.WebBrowser1.onDocumentComplete = [&c](const std::u16string& url) { WebBrowser1_DocumentComplete(c, url); };
  t.WebBrowser2.onDocumentComplete = [&c](const std::u16string& url) { WebBrowser2_DocumentComplete(c, url); };
  t.WebBrowser3.onDocumentComplete = [&c](const std::u16string& url) { WebBrowser3_DocumentComplete(c, url); };
  t.WebBrowser1.onNavigateError = [&c](const std::u16string&, const std::u16string&, int32_t, bool&) {
    WebBrowser1_NavigateError(c);
  };
  t.WebBrowser2.onNavigateError = [&c](const std::u16string&, const std::u16string&, int32_t, bool&) {
    WebBrowser2_NavigateError(c);
  };
  t.WebBrowser3.onNavigateError = [&c](const std::u16string&, const std::u16string&, int32_t, bool&) {
    WebBrowser3_NavigateError(c);
  };
}

void WebBrowser1_DownloadComplete(Client& c) {
  Bind(c.banners.M_Dom_1, c.forms.MainForm().WebBrowser1.Document(), [&c] { return M_Dom_1_oncontextmenu(c); });
}

void WebBrowser2_DownloadComplete(Client& c) {
  Bind(c.banners.M_Dom_2, c.forms.MainForm().WebBrowser2.Document(), [&c] { return M_Dom_2_oncontextmenu(c); });
}

void WebBrowser1_DocumentComplete(Client& c, const std::u16string& /*url*/) {
  if (c.layout.g_vBanner1Failed) return;
  MainForm& t = c.forms.MainForm();
  PlaceOver(t.WebBrowser1, t.Bird);
}

void WebBrowser2_DocumentComplete(Client& c, const std::u16string& /*url*/) {
  if (c.layout.g_bBanner2Failed != 0) return;
  MainForm& t = c.forms.MainForm();
  PlaceOver(t.WebBrowser2, t.imgAd2);
}

// The seat-change page binds the advertisement pane's document again; its
// own document gets no sink.
void WebBrowser3_DocumentComplete(Client& c, const std::u16string& /*url*/) {
  Bind(c.banners.M_Dom_2, c.forms.MainForm().WebBrowser2.Document(), [&c] { return M_Dom_2_oncontextmenu(c); });
}

void WebBrowser1_NavigateError(Client& c) {
  c.forms.MainForm().WebBrowser1.SetVisible(false);
  c.layout.g_vBanner1Failed = true;
}

void WebBrowser2_NavigateError(Client& c) {
  c.forms.MainForm().WebBrowser2.SetVisible(false);
  c.layout.g_bBanner2Failed = -1;
}

void WebBrowser3_NavigateError(Client& c) { c.forms.MainForm().WebBrowser3.SetVisible(false); }

bool M_Dom_1_oncontextmenu(Client& /*c*/) { return false; }
bool M_Dom_2_oncontextmenu(Client& /*c*/) { return false; }

}  // namespace qv
