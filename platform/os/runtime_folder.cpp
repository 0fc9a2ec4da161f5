#include "platform/os/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// Why `st` is not a private folder of `uid`, or "" when it is one.
std::string NotPrivate(const struct stat& st, uid_t uid) {
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != uid) return "it belongs to user " + std::to_string(st.st_uid);
  if ((st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("its mode is ") + mode + ", not 0700";
  }
  return {};
}

}  // namespace

RuntimeFolder PrivateRuntimeFolder(const char* xdgRuntimeDir, const std::string& tmp, uid_t uid) {
  if (xdgRuntimeDir && *xdgRuntimeDir) return {xdgRuntimeDir, {}};
  std::string path = tmp + "/quonvale-" + std::to_string(uid);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return {{}, "cannot make the private folder " + path + ": " + std::strerror(errno)};
  // Made now or found: either way it must be ours alone (someone else may
  // have made it first).
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0)
    return {{}, "cannot look at the private folder " + path + ": " + std::strerror(errno)};
  if (std::string why = NotPrivate(st, uid); !why.empty())
    return {{}, "refusing the private folder " + path + ": " + why};
  return {path, {}};
}

RuntimeFolder PrivateRuntimeFolder() { return PrivateRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp", ::getuid()); }

}  // namespace qv
