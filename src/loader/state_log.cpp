/*
 * Chooses the registry key for the outcomes and reads or writes one value per item. The key comes
 * from the environment but is accepted only in a narrow form. Reads and writes share one retry
 * loop, which blocks the calling thread during its pauses.
 */
#include "loader/state_log.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/registry.h"

namespace {

bool IsKeyComponentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

void Pause(const StateLogRetry& retry) {
  if (retry.pause)
    retry.pause(retry.pauseMs);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(retry.pauseMs));
}

// Runs attempt once and then up to retry.retries more times, pausing before each retry.
template <typename Attempt>
bool WithRetries(const StateLogRetry& retry, Attempt attempt) {
  // The check comes before the pause, so the last failure returns at once: 20 retries mean 21
  // attempts and 20 pauses.
  for (int tries = 0;; ++tries) {
    if (attempt()) return true;
    if (tries >= retry.retries) return false;
    Pause(retry);
  }
}

}  // namespace

std::string StateLogKeyFrom(const char* value) {
  if (value == nullptr) return kDefaultStateLogKey;
  const std::string_view text(value);
  const std::string prefix = std::string(kDefaultStateLogKey) + "/";
  // The size test also turns down the bare prefix with no component after it.
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix)
    return kDefaultStateLogKey;
  // A further '/' or a '.' is refused too, so the key stays exactly one level below the default.
  for (char c : text.substr(prefix.size()))
    if (!IsKeyComponentChar(c)) return kDefaultStateLogKey;
  return std::string(text);
}

std::string StateLogKey() { return StateLogKeyFrom(std::getenv(kStateLogKeyVariable)); }

std::string StateLogValueName(int item) { return "item" + std::to_string(item); }

bool WriteStateLog(const std::string& key, int item, const std::string& text,
                   const StateLogRetry& retry) {
  const std::string name = StateLogValueName(item);
  return WithRetries(retry, [&] { return Registry::WriteValue(key, name, text, false); });
}

std::optional<std::string> ReadStateLog(const std::string& key, int item,
                                        const StateLogRetry& retry) {
  const std::string name = StateLogValueName(item);
  std::optional<std::string> text;
  // The loop's result is not needed: text stays empty when every attempt failed.
  WithRetries(retry, [&] {
    text = Registry::ReadValue(key, name);
    return text.has_value();
  });
  return text;
}
