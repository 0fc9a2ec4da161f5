// Loaded libraries: a plug-in's code opened from a file at run time.
//
// A library once opened stays for the life of the process (nothing closes
// it): objects it made may still be in use anywhere, and its code must not
// vanish under them.
#pragma once

#include <memory>
#include <string>

namespace qv {

class SharedLibrary {
 public:
  // Opens the library at `path` (UTF-8). Nothing when it cannot be opened;
  // `error` then says why.
  static std::unique_ptr<SharedLibrary> Open(const std::string& path, std::string* error = nullptr);

  // The address of an exported symbol; null when there is none.
  void* Symbol(const char* name) const;

  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

// True when `path` (UTF-8) names an existing regular file.
bool FileExists(const std::string& path);

}  // namespace qv
