// The props plug-in as a loaded library: finding it under the working
// folder, opening it, checking its table, and the object that turns the
// client's calls into the library's C calls (props/prop_plugin_abi.h).
//
// What the library answers is outside input and checked here:
// - a length beyond its buffer means the value is absent (GetSendBuff then
//   drops the whole output: its kind reads -1);
// - text that is not UTF-8 gets replacement characters;
// - a picture larger than 1,024 x 1,024 (an output's: 256 x 256), with a
//   side below 1 (but not both 0), or bigger than its buffer, becomes no
//   picture. An output's picture is not used by the client; it is copied
//   out once a fetch, and not copied in again when the record still holds
//   the one the last fetch gave.
#pragma once

#include <memory>
#include <string>

#include "props/prop_dll.h"
#include "props/prop_plugin_abi.h"

namespace qv {

// Where the plug-in lives, relative to the working folder.
inline constexpr const char* kPropLibraryPath = "plugin/tools/PropDll.so";

// Largest side of a picture the plug-in may hand over.
inline constexpr int32_t kPropPictureMaxSide = 1024;
// Largest side of an output's picture: what one output may hand over, as the
// table polls many outputs a firing.
inline constexpr int32_t kPropOutPictureMaxSide = 256;

// Opens the library at `path` and creates one object through its entry.
// Nothing when the file is missing, does not load, has no entry, gives a
// table of another version or size, or a table with a null member, or when
// its create gives no object. `why` then says which.
std::unique_ptr<PropDll> LoadPropLibrary(const std::string& path, std::string* why = nullptr);

// The same checks and object for a table already in hand (a plug-in linked
// into the program). The table must outlive the object.
std::unique_ptr<PropDll> PropDllFromTable(const QvPropDllTable* table, std::string* why = nullptr);

}  // namespace qv
