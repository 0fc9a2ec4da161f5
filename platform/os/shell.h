// Opening a document or web address with the desktop's own program, as the
// table's rules button asks. The request is fire and forget: nobody waits
// for the program and its outcome is not reported.
//
// Every request is kept in `opened` (tests read it). Only a shell made with
// `launch` on starts a program: `xdg-open`, when it is on the PATH, in a
// session of its own, with its standard streams on /dev/null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Shell {
 public:
  explicit Shell(bool launch) : launch_(launch) {}

  struct Request {
    std::u16string operation;  // "Open"
    std::u16string file;       // the document or address
  };

  // Opens `file` with the program the desktop names for it. hWnd, the
  // parameters, the folder and the show flag are the callers' and not read.
  void ShellExecuteA(int32_t hWnd, std::u16string_view operation, std::u16string_view file,
                     std::u16string_view parameters, std::u16string_view directory, int32_t show);

  std::vector<Request> opened;

 private:
  bool launch_;
};

}  // namespace qv
