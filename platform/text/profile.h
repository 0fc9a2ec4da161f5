// Profile (INI) files: sections of "key=value" lines, read and written as
// GBK bytes.
//
// Reading:
// - section and key names are matched without regard to the case of ASCII
//   letters (the two bytes of a double-byte character are compared exactly)
//   and without the blanks (spaces, tabs) around them; the first matching
//   section and, in it, the first matching key count;
// - a section header is a line whose first non-blank character is "["; its
//   name runs to the first "]" (or to the end of the line); a key line is any
//   other line with "=" in it, its name before the first "=", its value after;
// - the value loses its surrounding blanks and then one pair of matching
//   quotes (" or ') around it;
// - a missing file, section or key gives the default, less trailing blanks;
// - the result is at most size - 1 bytes (nothing when size is 0).
// Lines end in LF or CRLF; a last line without a line end counts; lines
// before the first header belong to no section; NUL and other binary bytes
// are ordinary bytes of a line.
//
// Writing keeps every line of the file as it was except the one changed:
// - a value replaces the first matching key's value (the text before its "="
//   is kept), or goes into a new "key=value" line after the section's last
//   non-blank line, or into a new section at the end of the file;
// - no value removes the first matching key line;
// - no key removes the first matching section, its header and all its lines
//   up to the next header;
// - new lines end as the file's first line does (CRLF for a new file).
// A removal of something that is not there writes nothing and succeeds. The
// file is replaced at once (a new file in the same folder, renamed over it;
// see WriteProfileStrings for a new section), so a failed write leaves it
// untouched, and the first write of a file in a run removes the temporary
// files that runs ended in the middle of a write left beside it; a write fails, changing nothing,
// when the folder is missing or not writable, when the file is not a normal
// file or has no owner write permission (also for root), or when a name or
// value cannot stand on one line (a line break, a "]" in the section name, a
// "=" in the key name or a key name that is empty or starts with "[").
//
// Reads keep the files read lately parsed and read a file again only when
// its name leads to another file or its size or modification time changed.
//
// Paths are UTF-8 file names, as Linux takes them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const std::string& path);

// A write through a symbolic link goes to the file it names (kFollow), or
// fails, changing nothing (kRefuse: for files of the program's folder, which
// nothing may redirect elsewhere).
enum class ProfileLinks { kFollow, kRefuse };

bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& path,
                        ProfileLinks links = ProfileLinks::kFollow);

// The keys of a section read from the file at once; Get answers as
// ReadProfileString would have for the file as it was read.
class ProfileSection {
 public:
  std::string Get(std::string_view key, std::string_view defaultValue = {}) const;
  // Whether the section has the key (empty values included).
  bool Has(std::string_view key) const;

 private:
  friend ProfileSection ReadProfileSection(std::string_view, std::size_t, const std::string&);
  friend struct ProfileAccess;
  // The entry a key names (the first of that name), or null.
  const std::pair<std::string, std::string>* Find(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> entries_;  // in file order, values unquoted
  std::size_t size_ = 0;
  // The entries of a long section by the hash of their name's matching form
  // (then in file order), made at its first look-up: a reader that asks for
  // every key of a section of n keys does n searches, not n * n comparisons.
  mutable std::vector<std::pair<std::size_t, std::size_t>> byHash_;
  mutable bool indexed_ = false;
};
ProfileSection ReadProfileSection(std::string_view section, std::size_t size, const std::string& path);

// Whether the last section of a file (its name, its keys, and whether its
// last line has its line end) is one of the writer's own left unfinished by
// a process ended in the middle of adding it.
using UnfinishedSection =
    std::function<bool(std::string_view section, const ProfileSection& keys, bool lastLineEnded)>;

// Many writes of keys of one section, with the bytes the same writes made
// one at a time would leave, and only the section's own lines read and
// edited: the file's header lines are found once a run and then kept with
// the parsed files (while the file is the one last written or read), so a
// long file costs no more than a copy of its bytes. A section the file has
// is replaced in a copy of the file renamed over it; a section it does not
// have yet is added to its end in one write (a write that does not go
// through whole is cut off again). With `unfinished`, a last section that
// it names unfinished is cut off first. A key or value that cannot stand on
// one line is left out, as its own write would fail; false when nothing
// could be written or the file cannot be written.
//
// kPadded (with `unfinished` only; kExact without it): for a file that grows
// by a section at a time and whose sections are written over again, as the
// score history. A section added gets blank lines after its text (an eighth
// of it), room that reads pass over; a section written over keeps the bytes
// it stands in, its new text followed by blanks, so the rest of the file is
// not moved. A text grown past those bytes moves to the end (with new room)
// and its old bytes become blanks, which the section before it takes in as
// room. Either is done through the new text added to the end first: a
// process ended at any byte leaves the old section or the new one whole and
// first of its name, and the next save finishes the step (a last section
// whose name one section before it has is taken for such a step). A file
// from elsewhere that has the section's name twice otherwise is written
// whole, as the writes one at a time leave it: the first section of the
// name takes the keys and the later ones stay as they are.
enum class SectionRoom { kExact, kPadded };
bool WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keyValues,
                         const std::string& path, ProfileLinks links = ProfileLinks::kFollow,
                         const UnfinishedSection& unfinished = {}, SectionRoom room = SectionRoom::kExact);

// A path as the client writes it ("\" or "/" between the parts) as a Linux
// file name: "\" becomes "/", the text becomes UTF-8.
std::string ToLinuxPath(std::u16string_view path);

}  // namespace qv
