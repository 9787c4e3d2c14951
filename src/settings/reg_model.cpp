// The registry model's keys and values, found by their names as the
// registry compares them.
#include "settings/reg_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace davrinex::settings {

char fold_case(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view root_name(RegRoot root) {
  switch (root) {
    case RegRoot::classes_root:
      return "HKEY_CLASSES_ROOT";
    case RegRoot::current_user:
      return "HKEY_CURRENT_USER";
    case RegRoot::local_machine:
      return "HKEY_LOCAL_MACHINE";
    case RegRoot::users:
      return "HKEY_USERS";
    case RegRoot::current_config:
      return "HKEY_CURRENT_CONFIG";
  }
  return "HKEY_LOCAL_MACHINE";
}

std::string key_path(RegRoot root, std::string_view subkey) {
  std::string path(root_name(root));
  std::size_t start = 0;
  while (start <= subkey.size()) {
    std::size_t end = subkey.find('\\', start);
    if (end == std::string_view::npos) {
      end = subkey.size();
    }
    if (end > start) {
      path += '\\';
      path += subkey.substr(start, end - start);
    }
    start = end + 1;
  }
  return path;
}

bool names_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fold_case(x) == fold_case(y);
         });
}

RegKeyData* find_key(RegModel& model, std::string_view path) {
  for (auto& key : model.keys) {
    if (names_equal(key.path, path)) {
      return &key;
    }
  }
  return nullptr;
}

const RegKeyData* find_key(const RegModel& model, std::string_view path) {
  return find_key(const_cast<RegModel&>(model), path);
}

bool key_exists(const RegModel& model, std::string_view path) {
  return std::any_of(model.keys.begin(), model.keys.end(), [&](const RegKeyData& key) {
    return names_equal(key.path, path) ||
           (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
            names_equal(std::string_view(key.path).substr(0, path.size()), path));
  });
}

RegKeyData& create_key(RegModel& model, std::string_view path) {
  if (RegKeyData* key = find_key(model, path)) {
    return *key;
  }
  // The parents come first, each only when the registry would not already
  // hold it; the root itself always exists.
  std::size_t end = path.find('\\');
  while (end != std::string_view::npos) {
    const std::string_view parent = path.substr(0, end);
    if (parent.find('\\') != std::string_view::npos && !key_exists(model, parent)) {
      model.keys.push_back(RegKeyData{std::string(parent), {}});
    }
    end = path.find('\\', end + 1);
  }
  model.keys.push_back(RegKeyData{std::string(path), {}});
  return model.keys.back();
}

const RegValue* find_value(const RegKeyData& key, std::string_view name) {
  for (const auto& value : key.values) {
    if (names_equal(value.name, name)) {
      return &value;
    }
  }
  return nullptr;
}

void set_value(RegKeyData& key, RegValue value) {
  for (auto& existing : key.values) {
    if (names_equal(existing.name, value.name)) {
      existing.type = value.type;
      existing.data = std::move(value.data);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

}  // namespace davrinex::settings
