// The section store: a profile file read and written a section at a time,
// touching only that section's own bytes. The score history (info.dravik,
// game/history.cpp) is what it is for: a file that grows by a section a
// hand to many megabytes, where reading, parsing and rewriting the whole
// file at every save would cost far more than the hand's few kilobytes.
// WriteProfileStrings and ReadProfileSection (platform/text/profile.cpp)
// come here first and read or rewrite the whole file only when the store
// cannot answer.
//
// The store keeps, one list a thread as the parsed files are kept, an index
// of each file it reads or writes: the offsets of its header lines and the
// first header of each name (platform/text/first_headers.h), found once a
// run by a few threads that each read a part of the file a piece at a time
// (platform/text/header_lines.h). The index holds while the file is the one
// this process last read or wrote (device, inode, size, modification time,
// last bytes), and a section found through it is checked to start with its
// header before it is used. Through it a section the file has is replaced
// in a copy of the file (the rest copied in the kernel), or, padded, written
// over in the bytes it stands in with blank lines as room after its text,
// or moved to the end when it has outgrown them; a new section goes on the
// end in one write; a last section that a process ended in the middle of
// adding is cut off first. The file reads as the key-by-key writes of
// profile.cpp would have left it (profile.h says where padded files differ).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/profile.h"
#include "platform/text/profile_file.h"

namespace qv::profile_file {

// A section written where the file has it already, or added to its end,
// with only the section's own lines read and edited (WriteProfileStrings
// says what is written where). Nothing when the file's index cannot be
// trusted: the caller rewrites the whole file then.
std::optional<bool> WriteSectionInPlace(std::string_view section,
                                        const std::vector<std::pair<std::string, std::string>>& keyValues,
                                        const std::string& target, const UnfinishedSection& unfinished,
                                        SectionRoom room);

// The bytes of the first section named `section` (trimmed) of the file at
// `path`, open as `fd` with status `st`, from its header to the next one,
// found through the file's index: empty when the file has no such section,
// nothing when the index cannot be had (the caller reads the whole file).
std::optional<std::string> IndexedSectionBytes(const std::string& path, int fd, const struct stat& st,
                                               std::string_view section);

// The text of a section: its lines up to its last one that is not blank,
// ending in a line end (a blank line ends a section's text; the blank lines
// after it are room that reads pass over).
std::string SectionText(std::vector<Line> lines, const std::string& nl);

// The room a padded section gets after its text when it is written at a
// new place: an eighth of it, so an overwrite with values a little longer
// still fits where the section stands.
std::string Spare(const std::string& text, const std::string& nl);

}  // namespace qv::profile_file
