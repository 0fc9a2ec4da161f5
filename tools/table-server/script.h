// The stand-in game server's script: what it expects from the client and
// what it sends, one step a line.
//
//   # a comment
//   ignore KEEP_ALIVE                  frames of these messages pass unmatched
//   expect LOGIN b14=1 text16="alice" within=5000
//   expect PLAY_CARDS exact b15=1 seat=2   every byte not named must be 0
//   send LOGIN b15=1
//   send PLAYER_INFO seat=2 text16="bob" b226=2
//   wait 500                           milliseconds
//   close                              the server closes the connection
//   hold                               keep the connection open until the client leaves
//   down                               stop listening: new connections are refused
//   up                                 listen again on the same port
//   say the hand is over               print "[server] the hand is over" (for
//                                      a script that waits for that point)
//   include seated.txt                 the steps of another script of the same folder
//
// A message is a name (LOGIN, PLAY, ...) or a number. Fields: seat=N (byte 6),
// bN=V (byte N), u16beN=V, u32beN=V, u32leN=V (numbers at byte N), textN="..."
// (GBK text from byte N; ${NAME} in it is the environment variable NAME,
// empty when unset), hexN=0301090a... (a run of bytes from byte N, two
// hex digits a byte: card slots as they lie in the frame). On an expect they are checked; on a send they are
// written into an all-zero frame. A line that starts with blanks continues
// the step above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/frame.h"

namespace qv::tools {

struct FieldSpec {
  enum class Kind { Byte, U16BE, U32BE, U32LE, Text, Bytes } kind = Kind::Byte;
  int at = 0;
  uint32_t value = 0;
  std::string text;            // UTF-8
  std::vector<uint8_t> bytes;  // a hex run
};

struct Step {
  enum class Verb { Expect, Send, Wait, Close, Hold, Down, Up, Say } verb = Verb::Expect;
  uint8_t msgNo = 0;
  std::vector<FieldSpec> fields;
  int withinMs = 5000;  // expect
  bool exact = false;   // expect: the bytes not named are all 0
  int waitMs = 0;       // wait
  std::string said;     // say: its words, one blank between them
  int line = 0;         // in the script, for messages
  std::string file;     // the included script it came from; empty: the main one
};

struct Script {
  std::vector<Step> steps;
  std::vector<uint8_t> ignored;  // message numbers that pass unmatched
};

// Parses a script; throws std::runtime_error naming the line on a fault.
// `folder` is where included scripts are read from; without one an include
// is a fault.
Script ParseScript(const std::string& text, const std::string& folder = "");
// Reads and parses the script at `path`, its includes from its folder.
Script LoadScript(const std::string& path);
// "line N" or "FILE line N": where a step stands, for messages.
std::string Where(const Step& step);

// The message's name, or its number.
std::string MessageName(uint8_t msgNo);
// A message name or number; -1 when it is neither.
int MessageNumber(const std::string& word);

// Writes the fields into a frame.
Frame BuildFrame(const Step& step);
// Empty when the frame matches the step, else what differs.
std::string Mismatch(const Step& step, const Frame& frame);

// One line telling what a frame is: its message, seat and key fields.
std::string Describe(const Frame& frame);

}  // namespace qv::tools
