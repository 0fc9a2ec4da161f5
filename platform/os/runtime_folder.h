// The user's private folder where the running programs meet: the window
// endpoints of the lobby and the table, and the table's instance lock.
//
// It is $XDG_RUNTIME_DIR when that is set; otherwise /tmp/quonvale-<uid>,
// made with mode 0700. An existing /tmp folder is used only when it is a
// folder (not a link) owned by the user with mode 0700: another local user
// could otherwise have made it and plant a fake lobby in it. A folder that
// does not pass gives no path and the reason, for the user to read.
#pragma once

#include <sys/types.h>

#include <string>

namespace qv {

struct RuntimeFolder {
  std::string path;     // empty when refused
  std::string problem;  // why it was refused (UTF-8, one line)
};

RuntimeFolder PrivateRuntimeFolder();

// The same with its inputs named: the value of XDG_RUNTIME_DIR (nullptr or
// empty when unset), the folder in place of /tmp, and the user.
RuntimeFolder PrivateRuntimeFolder(const char* xdgRuntimeDir, const std::string& tmp, uid_t uid);

}  // namespace qv
