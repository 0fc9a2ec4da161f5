// Pictures and the program's picture resources.
//
// A picture is a value: its size in pixels, where it came from (a resource id
// or the name of a picture kept with a window's design) and, when there are
// any, its pixels. Controls and windows hold pictures by value; the pixels are
// shared between copies.
//
// The resource store answers the program's built-in resources by type and id.
// `LoadResourcePicture` puts one into a control or window straight from
// memory: no file is written on the way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// A colour as the controls keep it: 0x00BBGGRR.
using Colour = uint32_t;

struct Picture {
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels
  int32_t resourceId = 0;       // the resource it was loaded from, or 0
  std::u16string designName;    // the design picture it is, or empty
  // Row-major, width × height colours; empty when the picture carries none.
  std::shared_ptr<const std::vector<Colour>> pixels;
  // The GIF file the picture was loaded from, when it came from one.
  std::shared_ptr<const std::vector<uint8_t>> gifBytes;

  // The empty picture ("nothing"): no size and no origin.
  bool IsNothing() const { return width == 0 && height == 0 && resourceId == 0 && designName.empty(); }
  bool HasPixels() const { return pixels && !pixels->empty(); }
  // The colour at (x, y); 0xFFFFFFFF outside the picture or without pixels
  // (the value the platform reports for a point it cannot read).
  Colour Pixel(int32_t x, int32_t y) const;

  static Picture FromResource(int32_t id, int32_t width, int32_t height);
  static Picture FromDesign(std::u16string name, int32_t width, int32_t height);
  static Picture WithPixels(int32_t width, int32_t height, std::vector<Colour> pixels);

  friend bool operator==(const Picture& a, const Picture& b);
};

// Anything with a Picture property.
class PictureTarget {
 public:
  virtual ~PictureTarget() = default;
  virtual void SetPicture(const Picture& picture) = 0;
};

// The program's resources, by type ("GIF") and id. A resource is either GIF
// data or, until the program's own pictures are in, a stand-in of a given
// size.
class ResourceStore {
 public:
  // GIF data: the picture's size is read from the data when it is loaded.
  void AddData(std::u16string type, int32_t id, std::vector<uint8_t> bytes);
  // A stand-in of the given size (pixels).
  void AddSized(std::u16string type, int32_t id, int32_t width, int32_t height);
  void Remove(std::u16string_view type, int32_t id);

  bool Has(std::u16string_view type, int32_t id) const;
  size_t Count() const { return entries_.size(); }
  // The bytes of a resource (empty for a stand-in or a missing one).
  const std::vector<uint8_t>* Bytes(std::u16string_view type, int32_t id) const;

  // The picture of a resource; nothing when the resource does not exist or
  // its data is not a picture.
  std::optional<Picture> LoadPicture(std::u16string_view type, int32_t id) const;

 private:
  struct Entry {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
  };
  std::map<std::pair<std::u16string, int32_t>, Entry, std::less<>> entries_;
};

// Reads the logical screen size of GIF data; nothing when the data is not a
// GIF picture.
std::optional<std::pair<int32_t, int32_t>> GifSize(const std::vector<uint8_t>& bytes);

// Puts resource `id` of `type` into `target`. True when the picture was set;
// False, with the target left as it was, when there is no such resource or its
// data is not a picture.
bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         PictureTarget& target);
bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         Picture& target);

}  // namespace qv
