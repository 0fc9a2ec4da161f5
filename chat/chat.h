// The table chat: typing and sending lines, whispers and quick phrases, the
// incoming lines with their voices and bubbles, the history window, the
// two-line ticker and the dialect chooser.
//
// A line leaves as message 19 through SendFrame, which writes the pending
// text g_sChatText into the frame. Every message 19 the dispatcher does not
// hand to the props plug-in comes back, decoded, through ShowChat: it takes
// the text, shows a quick phrase in the speaker's bubble and plays it in the
// speaker's voice, builds the whisper form, filters the words, adds the line
// to the history and the ticker and lets the history button flash. A dialect
// notice only changes the speaker's voice pack.
//
// Everything runs on the table window's thread from its events, the main
// tick and the dispatcher. The quick-phrase steps of ShowChat and the bubbles
// pass over run-time errors step by step; other errors reach the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/frame.h"
#include "core/session_messages.h"
#include "platform/ui/ui_picture.h"

namespace qv {

class Client;
class MainForm;
class frmSpeakBox;
class Window;

// Message 19 from the client: bytes 9, 11, 13 and 15, and the body of the
// dialect notice. A received message 19 is read by DecodeChat
// (core/session_messages.h).
inline constexpr int kFramePhraseList = 9;
inline constexpr int kFrameWhisperSeat = 11;
inline constexpr int kFramePhraseMark = 13;
inline constexpr int kFramePhraseNo = 15;
inline constexpr int kFrameDialectMark = 16;
inline constexpr int kFrameDialectId = 17;  // 17-20, big-endian
inline constexpr uint8_t PHRASE_MARK_LIST_2 = 97;

// The chat's message 19 as the client builds it (from OwnFrame,
// core/client_frames.h). A line or quick phrase carries its text in
// g_sChatText, which SendFrame writes from byte 16 and empties; building one
// empties the whisper prefix. The dialect notice sets g_bKeepFrameTail, so
// that SendFrame leaves its body as built.
//
// The line the player typed. With the whisper prefix in the line, the
// prefix's length is cut from its front and byte 11 names the whisper seat;
// a whisper to seat flag 0 reads nickname, prefix without its first
// character, text. Otherwise the line reads nickname "说道： " line.
Frame ChatLineFrame(Client& c, const std::u16string& line);
// Quick phrase `position` (from 1) of `list` (PHRASE_LIST_1 or
// PHRASE_LIST_2); `chatBox` is the chat box's text, which tells a whisper by
// the prefix standing in it.
Frame QuickPhraseFrame(Client& c, uint8_t list, uint8_t position, const std::u16string& phrase,
                       const std::u16string& chatBox);
// The notice telling the table the player's dialect: byte 16 = 2, bytes
// 17-20 the dialect number, chat kind 2305.
Frame DialectNoticeFrame(Client& c, uint32_t dialect);

inline constexpr char16_t kTooFastLine[] = u"（发送消息太快！）";
inline constexpr char16_t kPublicLineMark[] = u"说道： ";
inline constexpr char16_t kPhraseBlockedLine[] = u"牌局关键时刻禁言！";
// The history keeps at most this many lines, the oldest going first.
inline constexpr int kHistoryMaxLines = 32767;

// ---- Input and sending ----------------------------------------------------

// Hooks the table window's chat controls (the chat box, the avatars, the
// ticker, the chat label, the phrase buttons, the chat gate's timer).
void WireChatEvents(MainForm& t);

void Chat_KeyPress(Client& c, int16_t& keyAscii);
void Chat_GotFocus(Client& c);
void Chat_LostFocus(Client& c);
void TimerChat_Timer(Client& c);
// A click on avatar `index` (1 or 2) puts the whisper prefix into the chat box.
void Tou_Click(Client& c, int16_t index);
// Turns the chat box's line into a sent line: the box is emptied; a line that
// is empty, blank or only the whisper prefix sends nothing.
void SendChatLine(Client& c, Frame& frame);

// ---- Incoming -------------------------------------------------------------

void ShowChat(Client& c, const ChatMessage& chat);
// Removes the fixed word list, one left-to-right pass per entry in order.
std::u16string FilterChatText(std::u16string text);
// The same rule over any list of entries.
std::u16string RemoveEntries(std::u16string text, std::span<const std::u16string_view> entries);
// The voice file of a quick phrase: list 1 or 2, phrase number 1-255, the
// speaker's voice number, gender and voice code.
std::u16string PhraseVoiceFile(Client& c, uint8_t list, uint8_t phraseNo, const std::u16string& voiceNo,
                               uint8_t gender, const std::u16string& voiceCode);

// ---- History, ticker and phrase buttons -------------------------------------

void PushTickerLine(Client& c, const std::u16string& text);
// Opens or closes the history window; hides the quick phrases.
void ToggleTalkWindow(Client& c);
// Only the opening steps (the table's Alt then C).
void OpenTalkWindow(Client& c);
void imgword_Click(Client& c, int list);
void imgword_MouseMove(Client& c, int list);
void imgword_MouseDown(Client& c, int list);
void imgword_MouseUp(Client& c, int list);
// Places a pop-up by the history window's rule.
void PlaceBesideTable(Client& c, Window& w);
// Translucent (alpha 200) on the NT family, major version 5 or 6.
void MakeTranslucent(Client& c, Window& w, bool onlyVersion5);

// ---- Quick phrases -----------------------------------------------------------

void huifu_ListDblClick(Client& c, int list);

// ---- Speech bubbles ----------------------------------------------------------

void PrepareSpeakBox(Client& c, int16_t seat);
bool ShapeSpeakBox(Client& c, frmSpeakBox& window, int16_t seat, int32_t& keyColour);
// The bubble picture of seat s drawn in code: a rounded bubble with a tail on
// a uniform corner colour.
Picture BubblePicture(int32_t width, int32_t height, int tailCorner);

// ---- Dialect chooser ---------------------------------------------------------

// Marks the dialect the login announced in the chooser (loaded hidden if
// need be; the chooser makes one label per entry of the list when it loads).
void MarkChosenDialect(Client& c, int16_t entry);
void Lbl_dialect_Click(Client& c, int16_t index);
void Lbl_dialect_DblClick(Client& c, int16_t index);
void Lbl_dialect_MouseMove(Client& c, int16_t index);
void Img_scr_Click(Client& c, int16_t index);
void FrmDialect_MouseMove(Client& c);
void frmTiShi_MouseMove(Client& c);

}  // namespace qv
