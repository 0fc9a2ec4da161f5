#include "core/frame.h"

#include <string>

#include "platform/loop/errors.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {
void Check(int at, int width) {
  if (at < 0 || at + width > kFrameSize) Raise(kErrSubscript, "frame field " + std::to_string(at));
}
}  // namespace

uint8_t FrameU8(const Frame& f, int at) {
  Check(at, 1);
  return f[at];
}

uint16_t FrameU16BE(const Frame& f, int at) {
  Check(at, 2);
  return static_cast<uint16_t>(f[at] << 8 | f[at + 1]);
}
int16_t FrameI16BE(const Frame& f, int at) { return static_cast<int16_t>(FrameU16BE(f, at)); }

uint32_t FrameU32BE(const Frame& f, int at) {
  Check(at, 4);
  return uint32_t{f[at]} << 24 | uint32_t{f[at + 1]} << 16 | uint32_t{f[at + 2]} << 8 | f[at + 3];
}
int32_t FrameI32BE(const Frame& f, int at) { return static_cast<int32_t>(FrameU32BE(f, at)); }

uint32_t FrameU32LE(const Frame& f, int at) {
  Check(at, 4);
  return uint32_t{f[at + 3]} << 24 | uint32_t{f[at + 2]} << 16 | uint32_t{f[at + 1]} << 8 | f[at];
}
int32_t FrameI32LE(const Frame& f, int at) { return static_cast<int32_t>(FrameU32LE(f, at)); }

double FrameAmount64LE(const Frame& f, int at) {
  Check(at, 8);
  double sum = 0, scale = 1;
  for (int i = 0; i < 8; ++i, scale *= 256) sum += f[at + i] * scale;
  return sum;
}

void FramePutU16BE(Frame& f, int at, uint16_t v) {
  Check(at, 2);
  f[at] = static_cast<uint8_t>(v >> 8);
  f[at + 1] = static_cast<uint8_t>(v);
}
void FramePutU32BE(Frame& f, int at, uint32_t v) {
  Check(at, 4);
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void FramePutU32LE(Frame& f, int at, uint32_t v) {
  Check(at, 4);
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::u16string FrameText(const Frame& f, int from, int last) {
  Check(from, 1);
  Check(last, 1);
  std::string bytes;
  for (int i = from; i <= last; ++i) {
    uint8_t b = f[i];
    if (b == 0) break;
    bytes += static_cast<char>(b);
    if (b >= 0x80 && i + 1 < kFrameSize) bytes += static_cast<char>(f[++i]);
  }
  return GbkToText(bytes);
}

std::u16string FrameSingleByteText(const Frame& f, int from, int last) {
  Check(from, 1);
  Check(last, 1);
  std::u16string out;
  for (int i = from; i <= last && f[i] != 0; ++i) out += SingleByteChar(f[i]);
  return out;
}

Frame NewFrame(uint8_t msgNo, uint8_t seatFlag) {
  Frame f{};
  f[kFrameMsgNo] = msgNo;
  f[kFrameSeatFlag] = seatFlag;
  return f;
}

}  // namespace qv
