// Pictures and the program's picture resources.
//
// A picture is a value: its size in pixels, where it came from (a resource id
// or the name of a picture kept with a window's design) and, when there are
// any, its pixels. Controls and windows hold pictures by value; the pixels are
// shared between copies.
//
// The resource store answers the program's built-in resources by type and id.
// The built-in ones are read-only bytes embedded in the program, which the
// store points at (a client copies none of them); tests and callers may add,
// replace or remove resources on top. `LoadResourcePicture` puts one into a
// control or window straight from memory: no file is written on the way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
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
  // kSeeThrough where the picture shows what lies behind it.
  std::shared_ptr<const std::vector<Colour>> pixels;
  static constexpr Colour kSeeThrough = 0xFF000000u;
  // None of the pixels is kSeeThrough, as whoever made them knows (a camera's
  // or a BMP file's colours): a display need not look. False says nothing.
  bool opaque = false;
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

// A resource embedded in the program: its id and its bytes.
struct EmbeddedResource {
  int32_t id = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// A picture kept with a window's design, embedded in the program: the name
// the window gives it and its GIF bytes.
struct EmbeddedDesign {
  std::u16string_view name;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The program's resources, by type ("GIF") and id. A resource is GIF data
// (embedded or added) or a stand-in of a given size without pixels.
class ResourceStore {
 public:
  // The embedded resources of `type`, sorted by id; the bytes must outlive
  // the store. Replaces any earlier embedded set.
  void UseEmbedded(std::u16string type, std::span<const EmbeddedResource> sorted);
  // GIF data: the picture's size is read from the data when it is loaded.
  void AddData(std::u16string type, int32_t id, std::vector<uint8_t> bytes);
  // A stand-in of the given size (pixels).
  void AddSized(std::u16string type, int32_t id, int32_t width, int32_t height);
  void Remove(std::u16string_view type, int32_t id);
  // The design pictures, sorted by name; the bytes must outlive the store.
  void UseDesigns(std::span<const EmbeddedDesign> sorted) { designs_ = sorted; }
  // The GIF bytes of the design picture `name` (empty when there is none).
  std::span<const uint8_t> DesignData(std::u16string_view name) const;

  bool Has(std::u16string_view type, int32_t id) const;
  // How many resources there are.
  size_t Count() const;
  // The ids of the resources of `type`, ascending.
  std::vector<int32_t> Ids(std::u16string_view type) const;
  // The bytes of a resource (empty for a stand-in or a missing one).
  std::span<const uint8_t> Data(std::u16string_view type, int32_t id) const;

  // The picture of a resource; nothing when the resource does not exist or
  // its data is not a picture.
  std::optional<Picture> LoadPicture(std::u16string_view type, int32_t id) const;

 private:
  struct Entry {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
  };
  using Key = std::pair<std::u16string, int32_t>;
  const EmbeddedResource* FindEmbedded(std::u16string_view type, int32_t id) const;
  // Width and height of a stand-in, the bytes of everything else.
  bool Find(std::u16string_view type, int32_t id, int32_t& width, int32_t& height,
            std::span<const uint8_t>& bytes) const;

  std::u16string embeddedType_;
  std::span<const EmbeddedResource> embedded_;
  std::set<int32_t> removed_;  // embedded ids taken away
  std::span<const EmbeddedDesign> designs_;
  std::map<Key, Entry, std::less<>> entries_;
};

// Reads the logical screen size of GIF data; nothing when the data is not a
// GIF picture.
std::optional<std::pair<int32_t, int32_t>> GifSize(std::span<const uint8_t> bytes);

// Puts resource `id` of `type` into `target`. True when the picture was set;
// False, with the target left as it was, when there is no such resource or its
// data is not a picture.
bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         PictureTarget& target);
bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         Picture& target);

}  // namespace qv
