#include "core/client.h"

#include <string>

#include "core/transport.h"

namespace qv {

namespace {
Clock MakeClock(const ClientOptions& o) {
  return o.virtualClock ? Clock::Virtual(o.secondsSinceMidnight, o.counterStart) : Clock::Real();
}
}  // namespace

Client::Client(ClientOptions opts)
    : options(opts), loop(MakeClock(opts)), process(opts.endMode) {
  loop.SetMinTimerInterval(opts.minTimerIntervalMs);
  UsePicturePack(desktop);
  if (opts.audio == ClientOptions::AudioBackend::Mixer)
    audio = MakeMixerAudio();
  else
    audio = std::make_unique<RecordingAudio>();
  // A run-time error that no handler traps ends the process.
  loop.SetErrorSink([this](const RuntimeError& err) {
    process.End(1, "run-time error " + std::to_string(err.number) +
                       (err.description.empty() ? "" : ": " + err.description));
  });
  Winsock1.onDataArrival = [this](int32_t bytesTotal) { Winsock1_DataArrival(*this, bytesTotal); };
  Winsock1.onClose = [this] { Winsock1_Close(*this); };
  Winsock1.onError = [this](int errnoValue) { Winsock1_Error(*this, errnoValue); };
  sock5Deadline.onTimer = [this] { Sock5AnswerOverdue(*this); };
}

}  // namespace qv
