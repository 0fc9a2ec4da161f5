#include "platform/ui_picture.h"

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
  auto it = entries_.find(std::pair<std::u16string, int32_t>{std::u16string(type), id});
  if (it != entries_.end()) entries_.erase(it);
}

bool ResourceStore::Has(std::u16string_view type, int32_t id) const {
  return entries_.count(std::pair<std::u16string, int32_t>{std::u16string(type), id}) != 0;
}

const std::vector<uint8_t>* ResourceStore::Bytes(std::u16string_view type, int32_t id) const {
  auto it = entries_.find(std::pair<std::u16string, int32_t>{std::u16string(type), id});
  return it == entries_.end() ? nullptr : &it->second.bytes;
}

std::optional<std::pair<int32_t, int32_t>> GifSize(const std::vector<uint8_t>& b) {
  if (b.size() < 10 || b[0] != 'G' || b[1] != 'I' || b[2] != 'F' || b[3] != '8' ||
      (b[4] != '7' && b[4] != '9') || b[5] != 'a')
    return std::nullopt;
  int32_t w = b[6] | (b[7] << 8);
  int32_t h = b[8] | (b[9] << 8);
  if (w == 0 || h == 0) return std::nullopt;
  return std::make_pair(w, h);
}

std::optional<Picture> ResourceStore::LoadPicture(std::u16string_view type, int32_t id) const {
  auto it = entries_.find(std::pair<std::u16string, int32_t>{std::u16string(type), id});
  if (it == entries_.end()) return std::nullopt;
  const Entry& e = it->second;
  if (e.bytes.empty()) return Picture::FromResource(id, e.width, e.height);
  auto size = GifSize(e.bytes);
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
