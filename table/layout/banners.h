// The web banner panes' own events: a pane is placed and shown over its
// frame when its document completes, hidden for good when its navigation
// fails, and the documents of the two banners are bound to sinks that keep
// the browser's context menu from showing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class Client;
class HtmlDocument;
class MainForm;

// The documents bound to the context-menu sinks (M_Dom_3 is never bound).
struct BannerState {
  std::shared_ptr<HtmlDocument> M_Dom_1;
  std::shared_ptr<HtmlDocument> M_Dom_2;
};

// Connects the panes' events to the handlers below.
void ConnectBannerEvents(Client& c, MainForm& t);

void WebBrowser1_DownloadComplete(Client& c);
void WebBrowser2_DownloadComplete(Client& c);
void WebBrowser1_DocumentComplete(Client& c, const std::u16string& url);
void WebBrowser2_DocumentComplete(Client& c, const std::u16string& url);
void WebBrowser3_DocumentComplete(Client& c, const std::u16string& url);
void WebBrowser1_NavigateError(Client& c);
void WebBrowser2_NavigateError(Client& c);
void WebBrowser3_NavigateError(Client& c);
// The sinks: False cancels the menu.
bool M_Dom_1_oncontextmenu(Client& c);
bool M_Dom_2_oncontextmenu(Client& c);

}  // namespace qv
