// The INI file class: the one way the client reads and writes keys of INI
// files. An instance names one file; every call goes to the file (a read
// answers from the profile layer's parsed copy while the file is unchanged,
// platform/text/profile.h). Texts cross to the file as GBK, the path as a UTF-8 file
// name with "\" taken as "/". As at the platform's boundary, a text is cut at
// its first NUL character on the way to the file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/profile.h"

namespace qv {

class classIniFile {
 public:
  // Creates the file, section or key as needed and replaces an existing
  // value. A write that fails changes nothing and reports nothing.
  void WriteIniKey(std::u16string_view strSection, std::u16string_view strKey, std::u16string_view strValue);

  // The key's value, at most 1,023 bytes of the file, without blanks around
  // it and without NUL characters; "" when the file, section or key is
  // missing.
  std::u16string GetIniKey(std::u16string_view strSection, std::u16string_view strKey);

  // A section read from the file at once; its GetIniKey answers as the
  // class's own would have for the file as it was read.
  class Section {
   public:
    std::u16string GetIniKey(std::u16string_view strKey) const;
    // Whether the section has the key, with an empty value or not.
    bool HasIniKey(std::u16string_view strKey) const;

   private:
    friend class classIniFile;
    ProfileSection keys_;
  };

  // Whether the file's last section (its name, its keys, whether its last
  // line has its end) is one of the writer's own left unfinished by a
  // process ended in the middle of adding it.
  using UnfinishedSection = bool (*)(std::u16string_view section, const Section& keys, bool lastLineEnded);

  // Many keys of one section at once: the file ends as the same WriteIniKey
  // calls in this order would leave it, but only the section's own bytes are
  // edited. With `unfinished`, a last section it names unfinished is cut
  // off first.
  void WriteIniKeys(std::u16string_view strSection,
                    const std::vector<std::pair<std::u16string, std::u16string>>& keyValues,
                    UnfinishedSection unfinished = nullptr);
  Section GetIniSection(std::u16string_view strSection);

  void INIFileName(std::u16string New_IniPath) { path_ = std::move(New_IniPath); }
  const std::u16string& INIFileName() const { return path_; }

  // Writes refuse a file that is a symbolic link (for files of the
  // program's folder, as its other writers do).
  void RefuseLinks() { links_ = ProfileLinks::kRefuse; }

  // Removes the key; nothing happens when it is missing.
  void DelIniKey(std::u16string_view SectionName, std::u16string_view KeyWord);

  // Removes the section with all its lines; nothing happens when it is
  // missing.
  void DelIniSec(std::u16string_view SectionName);

 private:
  std::u16string path_;  // empty until INIFileName is set
  ProfileLinks links_ = ProfileLinks::kFollow;
};

// True when `path` names a normal file (not a folder, not hidden: its name
// does not start with ".") whose name is exactly FileName, letter case
// included. The last part of the path is looked up as the platform's
// directory search does, without regard to letter case, the exact spelling
// first, so the comparison is made with the name the file really has. "\"
// and "/" both separate folders; "*" and "?" are ordinary characters; a path
// ending in a separator names no file. A path with a NUL character raises the
// bad-file-name error 52.
bool Is_File_Exist(std::u16string_view path, std::u16string_view FileName);

}  // namespace qv
