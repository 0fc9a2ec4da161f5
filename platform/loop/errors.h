// Run-time errors and the end of the process.
//
// The client meets a run-time error (index out of range, overflow, type
// mismatch, ...) in one of three ways: a trap that restores the lobby and
// ends the process, a step that is skipped, or no trap at all, so that the
// error passes to the caller. All of them see one exception type carrying
// the error's number.
//
// A standard exception that reaches a trap (an allocation that failed, a
// checked index out of range) is a run-time error too: the trap takes it as
// the error it stands for (AsRuntimeError).
//
// Ending the process is a separate type that does not derive from
// std::exception, so no trap for run-time errors can swallow it.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace qv {

// The error numbers the client raises or meets.
enum ErrNo : int {
  kErrInvalidCall = 5,        // invalid procedure call or argument
  kErrOverflow = 6,           // a number outside its type's range
  kErrOutOfMemory = 7,
  kErrSubscript = 9,          // index out of range
  kErrDivisionByZero = 11,
  kErrTypeMismatch = 13,      // a text that is not a number, and the like
  kErrFileNotFound = 53,
  kErrBadFileName = 52,
  kErrPermissionDenied = 70,
  kErrPathNotFound = 76,
  kErrObjectNotSet = 91,
  kErrNoControlArrayElement = 340,
  kErrObjectRequired = 424,
};

struct RuntimeError {
  int number = 0;
  std::string description;  // UTF-8, for logs and failing tests
};

[[noreturn]] inline void Raise(int number, std::string description = {}) {
  throw RuntimeError{number, std::move(description)};
}

// The run-time error a standard exception stands for: out of memory (7) for
// a failed allocation or a size beyond any allocation, subscript out of
// range (9) for a range check, invalid procedure call (5) for the rest.
inline RuntimeError AsRuntimeError(const std::exception& e) {
  int number = kErrInvalidCall;
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e)) {
    number = kErrOutOfMemory;
  } else if (dynamic_cast<const std::out_of_range*>(&e)) {
    number = kErrSubscript;
  }
  return RuntimeError{number, e.what()};
}

// A step of a procedure whose failing statements are skipped: a run-time
// error raised by `step` skips it and the caller goes on with its next
// step. The standard exceptions that stand for the run-time errors of
// AsRuntimeError's first two kinds are skipped alike: a failed allocation or
// a size beyond any allocation (out of memory, 7) and a range check
// (subscript out of range, 9). Any other standard exception passes on to the
// trap that takes it as its run-time error, and the end of the process
// passes through everything.
template <class F>
void SkipOnError(F&& step) {
  try {
    step();
  } catch (const RuntimeError&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  } catch (const std::out_of_range&) {
  }
}

// Thrown by the end-of-process path in test mode; unwinds through nested
// pumps to the test. In production the process leaves at once instead.
struct ProcessEnded {
  int exitCode = 0;
  std::string reason;  // UTF-8, what ended it (for tests and the log line)
};

}  // namespace qv
