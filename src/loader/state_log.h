// The state log: the registry key where each Loadmule leaves the outcome of its phone as one
// text value "item<row>", and from where Telvira reads it back once the loader has ended.
// Telvira owns the key (creates it when its main window opens, deletes it when it closes); a
// loader only writes into a key that exists. Any thread.
#pragma once
#include <functional>
#include <optional>
#include <string>

inline constexpr const char* kDefaultStateLogKey = "Brenmark/Mulestate/Log";
// The environment variable through which a Telvira process gives its loaders a key of its own,
// so that the runs of two Telvira processes never read or overwrite each other's values.
inline constexpr const char* kStateLogKeyVariable = "TELVIRA_STATE_LOG_KEY";

// The key named by the variable's value when it is the default key, "/", and one component of
// letters, digits, '-' or '_'; the default key for anything else (also when value is null).
std::string StateLogKeyFrom(const char* value);
// StateLogKeyFrom(getenv(kStateLogKeyVariable)).
std::string StateLogKey();

// "item<item>", the value that holds the outcome of phone-table row item.
std::string StateLogValueName(int item);

// How often a state log access is tried again, and what waits between two tries (a sleep of
// pauseMs unless a test sets it).
struct StateLogRetry {
  int retries;
  int pauseMs;
  std::function<void(int ms)> pause;
};

// The loader waits for the key for about two seconds: Telvira may still be creating it.
inline StateLogRetry WriterRetry() { return {20, 100, nullptr}; }
// The value is there before the loader ends; a read is only tried again in case of a passing
// file-system error.
inline StateLogRetry ReaderRetry() { return {3, 100, nullptr}; }

// Stores text as value "item<item>" of key without creating the key; while the key is missing
// or not writable, tries again as retry says. False when every try failed: the loader then
// gives up silently.
bool WriteStateLog(const std::string& key, int item, const std::string& text,
                   const StateLogRetry& retry = WriterRetry());

// The text of value "item<item>" of key; nothing when it is missing after the retries.
std::optional<std::string> ReadStateLog(const std::string& key, int item,
                                        const StateLogRetry& retry = ReaderRetry());
