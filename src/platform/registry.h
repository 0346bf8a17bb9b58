// Registry: the per-user settings hive as a directory tree. A key is a directory under the root
// ($TELVIRA_HKCU, else ${XDG_CONFIG_HOME:-$HOME/.config}); a value is a file in it holding the
// value's bytes. Every write goes to a temp file that is then renamed over the value, so any
// number of threads and processes may write at once and a reader sees a whole old or new value.
// Key paths use "/" ("Brenmark/Mulestate/Log"); value names are single path components.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Registry {
 public:
  static std::filesystem::path Root();

  static bool CreateKey(const std::string& key);
  static bool KeyExists(const std::string& key);
  // Removes the key with all its values and subkeys; true when it is gone afterwards.
  static bool DeleteKey(const std::string& key);
  // Removes the key's values, and the key itself when no subkey is left in it (subkeys and
  // their values stay). True when no value of the key is left.
  static bool DeleteValuesOfKey(const std::string& key);

  // Writes one value. With createKey false the key must already exist (the value is not written
  // otherwise), as for a program that only opens a key another program owns.
  static bool WriteValue(const std::string& key, const std::string& name, std::string_view data,
                         bool createKey = true);
  static std::optional<std::string> ReadValue(const std::string& key, const std::string& name);
  static bool DeleteValue(const std::string& key, const std::string& name);
};

// Profile: the program's own settings, key "Brenmark/<Program>/<section>", as the
// Get/WriteProfileString and Get/WriteProfileInt calls of a desktop program use them.
// Integers are stored as decimal text.
class Profile {
 public:
  static void SetProgram(const std::string& program);  // "Telvira" unless set
  static std::string Program();
  static std::string SectionKey(const std::string& section);

  static std::string GetString(const std::string& section, const std::string& entry,
                               const std::string& def);
  static bool WriteString(const std::string& section, const std::string& entry,
                          const std::string& value);
  // A missing value gives def; a value without leading digits gives 0.
  static long long GetInt(const std::string& section, const std::string& entry, long long def);
  static bool WriteInt(const std::string& section, const std::string& entry, long long value);

  // Called, on the writing thread, after any write of the program's settings failed; the
  // program uses it to tell the user once. Set at start-up, before other threads write.
  static void SetWriteFailureHandler(std::function<void()> handler);
};
