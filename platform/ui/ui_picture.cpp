#include "platform/ui/ui_picture.h"

#include <algorithm>

namespace qv {

Colour Picture::Pixel(int32_t x, int32_t y) const {
  if (!HasPixels() || x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  return at < pixels->size() ? (*pixels)[at] : 0xFFFFFFFFu;
}

Picture Picture::FromResource(int32_t id, int32_t width, int32_t height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.resourceId = id;
  return p;
}

Picture Picture::FromDesign(std::u16string name, int32_t width, int32_t height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.designName = std::move(name);
  return p;
}

Picture Picture::WithPixels(int32_t width, int32_t height, std::vector<Colour> pixels) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels = std::make_shared<const std::vector<Colour>>(std::move(pixels));
  return p;
}

bool operator==(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.resourceId != b.resourceId ||
      a.designName != b.designName || a.HasPixels() != b.HasPixels() || !a.gifBytes != !b.gifBytes ||
      (a.gifBytes && *a.gifBytes != *b.gifBytes))
    return false;
  return !a.HasPixels() || a.pixels == b.pixels || *a.pixels == *b.pixels;
}

void ResourceStore::UseEmbedded(std::u16string type, std::span<const EmbeddedResource> sorted) {
  embeddedType_ = std::move(type);
  embedded_ = sorted;
  removed_.clear();
}

void ResourceStore::AddData(std::u16string type, int32_t id, std::vector<uint8_t> bytes) {
  Entry e;
  e.bytes = std::move(bytes);
  entries_[{std::move(type), id}] = std::move(e);
}

void ResourceStore::AddSized(std::u16string type, int32_t id, int32_t width, int32_t height) {
  Entry e;
  e.width = width;
  e.height = height;
  entries_[{std::move(type), id}] = std::move(e);
}

void ResourceStore::Remove(std::u16string_view type, int32_t id) {
  auto it = entries_.find(Key{std::u16string(type), id});
  if (it != entries_.end()) entries_.erase(it);
  if (FindEmbedded(type, id)) removed_.insert(id);
}

std::span<const uint8_t> ResourceStore::DesignData(std::u16string_view name) const {
  auto it = std::lower_bound(designs_.begin(), designs_.end(), name,
                             [](const EmbeddedDesign& d, std::u16string_view v) { return d.name < v; });
  if (it == designs_.end() || it->name != name) return {};
  return {it->data, it->size};
}

const EmbeddedResource* ResourceStore::FindEmbedded(std::u16string_view type, int32_t id) const {
  if (type != embeddedType_ || removed_.count(id)) return nullptr;
  auto it = std::lower_bound(embedded_.begin(), embedded_.end(), id,
                             [](const EmbeddedResource& r, int32_t v) { return r.id < v; });
  return it != embedded_.end() && it->id == id ? &*it : nullptr;
}

bool ResourceStore::Find(std::u16string_view type, int32_t id, int32_t& width, int32_t& height,
                         std::span<const uint8_t>& bytes) const {
  auto it = entries_.find(Key{std::u16string(type), id});
  if (it != entries_.end()) {
    width = it->second.width;
    height = it->second.height;
    bytes = it->second.bytes;
    return true;
  }
  if (const EmbeddedResource* r = FindEmbedded(type, id)) {
    width = height = 0;
    bytes = {r->data, r->size};
    return true;
  }
  return false;
}

bool ResourceStore::Has(std::u16string_view type, int32_t id) const {
  int32_t w, h;
  std::span<const uint8_t> b;
  return Find(type, id, w, h, b);
}

size_t ResourceStore::Count() const {
  size_t n = entries_.size();
  for (const EmbeddedResource& r : embedded_)
    if (!removed_.count(r.id) && !entries_.count(Key{embeddedType_, r.id})) ++n;
  return n;
}

std::vector<int32_t> ResourceStore::Ids(std::u16string_view type) const {
  std::set<int32_t> ids;
  for (const auto& [key, e] : entries_)
    if (key.first == type) ids.insert(key.second);
  if (type == embeddedType_)
    for (const EmbeddedResource& r : embedded_)
      if (!removed_.count(r.id)) ids.insert(r.id);
  return {ids.begin(), ids.end()};
}

std::span<const uint8_t> ResourceStore::Data(std::u16string_view type, int32_t id) const {
  int32_t w, h;
  std::span<const uint8_t> b;
  return Find(type, id, w, h, b) ? b : std::span<const uint8_t>{};
}

std::optional<std::pair<int32_t, int32_t>> GifSize(std::span<const uint8_t> b) {
  if (b.size() < 10 || b[0] != 'G' || b[1] != 'I' || b[2] != 'F' || b[3] != '8' ||
      (b[4] != '7' && b[4] != '9') || b[5] != 'a')
    return std::nullopt;
  int32_t w = b[6] | (b[7] << 8);
  int32_t h = b[8] | (b[9] << 8);
  if (w == 0 || h == 0) return std::nullopt;
  return std::make_pair(w, h);
}

std::optional<Picture> ResourceStore::LoadPicture(std::u16string_view type, int32_t id) const {
  int32_t w = 0, h = 0;
  std::span<const uint8_t> bytes;
  if (!Find(type, id, w, h, bytes)) return std::nullopt;
  if (bytes.empty()) return Picture::FromResource(id, w, h);
  auto size = GifSize(bytes);
  if (!size) return std::nullopt;
  return Picture::FromResource(id, size->first, size->second);
}

bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         PictureTarget& target) {
  auto picture = store.LoadPicture(type, id);
  if (!picture) return false;
  target.SetPicture(*picture);
  return true;
}

bool LoadResourcePicture(const ResourceStore& store, int32_t id, std::u16string_view type,
                         Picture& target) {
  auto picture = store.LoadPicture(type, id);
  if (!picture) return false;
  target = std::move(*picture);
  return true;
}

}  // namespace qv
