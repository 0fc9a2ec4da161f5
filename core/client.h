// The client: one object that owns every piece of state the table client
// keeps for the life of the process, grouped by subsystem, and the platform
// services it runs on. Tests build a fresh client each.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/forms.h"
#include "chat/chat_state.h"
#include "chat/sound.h"
#include "core/core_state.h"
#include "core/launch_args.h"
#include "core/lobby_link.h"
#include "core/login_task.h"
#include "core/scheduler.h"
#include "core/player_info.h"
#include "core/socks5.h"
#include "core/transport.h"
#include "dispatch/dispatch_state.h"
#include "game/game_state.h"
#include "props/props_state.h"
#include "table/interaction/interaction_state.h"
#include "table/layout/banners.h"
#include "table/layout/picture_tables.h"
#include "video/video_state.h"
#include "platform/media/audio.h"
#include "platform/loop/event_loop.h"
#include "platform/ui/message_box.h"
#include "platform/os/process.h"
#include "platform/net/resolver.h"
#include "platform/os/shell.h"
#include "platform/loop/timer.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/web_browser.h"
#include "platform/os/window_directory.h"
#include "platform/net/winsock.h"

namespace qv {

struct ClientOptions {
  // Tests run on a virtual clock; the program on the real one.
  bool virtualClock = true;
  double secondsSinceMidnight = 36000.0;  // virtual clock: 10:00:00
  uint32_t counterStart = 1000000;        // virtual clock: the millisecond counter
  int minTimerIntervalMs = 10;
  Process::EndMode endMode = Process::EndMode::Throw;
  // The screen the windows are laid out for (a display backend reports the
  // real one).
  ScreenInfo screen;
  // Loading the table window runs the whole start-up (the program); tests
  // that only want the window and its controls leave it off.
  bool runStartup = false;
  // The sound output: the recording backend plays nothing and keeps every
  // buffer and call (tests); the mixer plays on the machine (the program).
  enum class AudioBackend { Recording, Mixer };
  AudioBackend audio = AudioBackend::Recording;
  // The working folder the props plug-in is looked for under
  // (plugin/tools/); empty: the process's current folder.
  std::string workingFolder;
  // Whether a request to open a web address starts the desktop's opener
  // (the program) or is only kept (tests).
  bool launchPrograms = false;
  // The camera the video component captures from (VideoCameraNamed): ""
  // the first webcam, a device path, "pattern" (GStreamer's test source),
  // "none" (no camera), "busy" (a camera in use elsewhere) or "model" (frames
  // made on the loop's timer, which the virtual clock drives). The program
  // takes QUONVALE_CAMERA, the first webcam without it.
  std::string camera = "model";
  // The advertisement server whose pages the advertisement pane shows (its
  // scheme, host and port); the program takes QUONVALE_AD_SERVER.
  std::string adServer = "http://ad.quonvale.example";

  static ClientOptions Production() {
    ClientOptions o;
    const char* camera = std::getenv("QUONVALE_CAMERA");
    o.camera = camera ? camera : "";
    if (const char* ad = std::getenv("QUONVALE_AD_SERVER"); ad && *ad) o.adServer = ad;
    o.audio = AudioBackend::Mixer;
    o.virtualClock = false;
    o.endMode = Process::EndMode::Exit;
    o.runStartup = true;
    o.launchPrograms = true;
    return o;
  }
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ClientOptions options;

  // Platform services. The loop is declared first so that it outlives every
  // timer and watch of the members below.
  EventLoop loop;
  // Host names to addresses, without blocking the loop (the socket control's
  // lookups).
  Resolver resolver{loop};
  Process process;
  MessageBoxes msgbox;
  // Web addresses opened with the desktop's program.
  Shell shell{options.launchPrograms};
  // Windows of other programs (the lobby), found by title.
  std::unique_ptr<WindowDirectory> windows = std::make_unique<FakeWindowDirectory>();
  // The browser engine of the web panes, when the program has a display
  // (none in tests without one); it outlives the windows and their panes.
  std::unique_ptr<WebEngine> webEngine;
  // Our own windows and controls, the screen and the picture resources; the
  // windows by name (each loaded on first reference).
  Desktop desktop{loop, options.screen};
  Forms forms{*this};
  // The sound facility the sound engine opens its device on.
  std::unique_ptr<Audio> audio;
  // The recording backend, when the client runs on it (else none).
  RecordingAudio* recordedAudio() const { return dynamic_cast<RecordingAudio*>(audio.get()); }

  // Client core: the rings and the frames, the main tick's task slots, the
  // lobby link.
  TransportState net;
  // The one connection to the game server or the SOCKS5 proxy; its events
  // belong to the table window.
  Winsock Winsock1{loop, resolver};
  // How long the SOCKS5 proxy has to answer a request.
  Timer sock5Deadline{loop, kProxyPatienceMs, false};
  SchedulerState sched;
  LobbyLinkState lobby;
  PlayerState players;
  LoginState login;
  LaunchState launch;
  CoreState core;

  // Card game: seat records, the hand, the candidate tables.
  GameState game;

  // Message dispatch.
  DispatchState dispatch;

  // Table layout: the scale and the picture tables; the banner panes'
  // bound documents.
  LayoutState layout;
  BannerState banners;

  // Table interaction: the buttons and the player's turn.
  InteractionState interaction;

  // Chat, speech and sound.
  ChatState chat;
  SoundState sound;

  // Props and chests: the plug-in's hosting.
  PropsState props;

  // Video chat.
  VideoState video;
};

}  // namespace qv
