// A registry held in memory for the window's tests: one key per path,
// values kept as type and raw bytes, every write recorded in order, and
// switches that make writes fail. It keeps the rule that a key whose open
// failed makes every value call fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/registry.h"

namespace davrinex::testing {

class MemoryRegistry : public settings::Registry {
 public:
  struct Value {
    std::uint32_t type = settings::reg_type::dword;
    std::vector<std::uint8_t> bytes;
  };
  using Values = std::map<std::string, Value, std::less<>>;

  // Every write_dword that reached an open key, in order, also failed ones.
  std::vector<std::pair<std::string, std::int32_t>> writes;
  bool refuse_writes = false;  // each write fails
  bool refuse_create = false;  // create_key gives a key that did not open

  bool has_key(std::string_view path) const { return keys_.find(path) != keys_.end(); }

  void set_dword(std::string_view path, std::string_view name, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    set_raw(path, name, settings::reg_type::dword,
            {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
             static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
  }
  void set_raw(std::string_view path, std::string_view name, std::uint32_t type,
               std::vector<std::uint8_t> bytes) {
    keys_[std::string(path)][std::string(name)] = Value{type, std::move(bytes)};
  }
  // The value as a signed DWORD, or nothing when absent or of another type.
  std::optional<std::int32_t> dword(std::string_view path, std::string_view name) const {
    const auto key = keys_.find(path);
    if (key == keys_.end()) {
      return std::nullopt;
    }
    const auto value = key->second.find(name);
    if (value == key->second.end() || value->second.type != settings::reg_type::dword ||
        value->second.bytes.size() != 4) {
      return std::nullopt;
    }
    const auto& b = value->second.bytes;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (b[1] << 8) | (b[2] << 16) |
                                     (static_cast<std::uint32_t>(b[3]) << 24));
  }

  std::unique_ptr<settings::RegistryKey> create_key(settings::RegRoot root,
                                                    std::string_view path) override {
    if (refuse_create || root != settings::RegRoot::local_machine) {
      return std::make_unique<Key>(*this, nullptr);
    }
    return std::make_unique<Key>(*this, &keys_[std::string(path)]);
  }
  std::unique_ptr<settings::RegistryKey> open_key(settings::RegRoot root,
                                                  std::string_view path) override {
    const auto key = keys_.find(path);
    if (root != settings::RegRoot::local_machine || key == keys_.end()) {
      return std::make_unique<Key>(*this, nullptr);
    }
    return std::make_unique<Key>(*this, &key->second);
  }

 private:
  class Key : public settings::RegistryKey {
   public:
    Key(MemoryRegistry& registry, Values* values) : registry_(registry), values_(values) {}
    bool is_open() const override { return values_ != nullptr; }
    bool value_exists(std::string_view name) override {
      return values_ != nullptr && values_->find(name) != values_->end();
    }
    settings::ValueRead read_value(std::string_view name) override {
      settings::ValueRead read;
      if (values_ == nullptr) {
        return read;
      }
      const auto found = values_->find(name);
      if (found == values_->end()) {
        return read;
      }
      read.type = found->second.type;
      read.size = static_cast<std::uint32_t>(found->second.bytes.size());
      if (read.size > 4) {
        read.status = settings::ValueRead::Status::more_data;
        return read;
      }
      for (std::size_t i = 0; i < read.size; ++i) {
        read.data[i] = found->second.bytes[i];
      }
      read.status = settings::ValueRead::Status::ok;
      return read;
    }
    bool write_dword(std::string_view name, std::int32_t value) override {
      if (values_ == nullptr) {
        return false;
      }
      registry_.writes.emplace_back(std::string(name), value);
      if (registry_.refuse_writes) {
        return false;
      }
      const auto bits = static_cast<std::uint32_t>(value);
      (*values_)[std::string(name)] =
          Value{settings::reg_type::dword,
                {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
      return true;
    }
    void close() override { values_ = nullptr; }

   private:
    MemoryRegistry& registry_;
    Values* values_;
  };

  std::map<std::string, Values, std::less<>> keys_;
};

}  // namespace davrinex::testing
