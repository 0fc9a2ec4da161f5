// A control's saved properties: values by key, as the container keeps them
// with its design and hands them back when the control is created.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/ui_picture.h"

namespace qv {

class PropertyBag {
 public:
  using Value = std::variant<int32_t, std::vector<uint8_t>, Picture>;

  void WriteProperty(const std::string& key, Value v) { values_[key] = std::move(v); }
  // The stored value of the key's kind, or `fallback`.
  template <class T>
  T ReadProperty(const std::string& key, T fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
  }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  // Every value, by key.
  const std::map<std::string, Value>& Values() const { return values_; }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace qv
