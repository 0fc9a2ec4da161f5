// The picture manifest (table/layout/pictures.csv): one line per "GIF"
// resource of the program, "id,role,width,height,frames,delay,loop,caption",
// UTF-8. Lines starting with "#" and empty lines are comments. The generator
// draws and packs what it lists; the tests check the pack against it.
//
// The design manifest (table/layout/design_pictures.csv) has the same
// fields with a name in place of the id: the pictures that the windows keep
// with their design, named as the windows name them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifpack {

struct ManifestEntry {
  int line = 0;          // where it stands in the file (1-based)
  int32_t id = 0;        // a resource's id; 0 for a design picture
  std::string name;      // a design picture's name
  std::string role;      // what the picture shows (see draw.cpp)
  int32_t width = 0;     // pixels
  int32_t height = 0;
  int32_t frames = 1;    // more than one: an animation
  int32_t delay = 0;     // between frames, 1/100 s
  int32_t loop = 0;      // the NETSCAPE2.0 loop count (0: forever)
  std::string caption;   // UTF-8 text drawn on the picture, may be empty
};

// Reads the manifest. A faulty line (a field missing or not a number, an id
// outside 1-32767 or listed twice, a zero or oversized picture, no frames)
// fails with a message that names the file and the line.
bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error);
// The same over text already read (`name` names it in messages).
bool ParseManifest(const std::string& text, const std::string& name, std::vector<ManifestEntry>& out,
                   std::string& error);
// The design manifest: names, each listed once, in place of ids.
bool ReadDesignManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error);
bool ParseDesignManifest(const std::string& text, const std::string& name, std::vector<ManifestEntry>& out,
                         std::string& error);

}  // namespace gifpack
