/*
 * Passes each debug text to stderr, when enabled, and to the registered sinks, which add and
 * remove themselves as they are constructed and destroyed. One mutex guards both the sink list and
 * the texts collected, so every output gets concurrent texts in the same order.
 */
#include "platform/debug_out.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
std::vector<DebugSink*>& Sinks() {
  static std::vector<DebugSink*> sinks;
  return sinks;
}
bool ToStderr() {
  // Read once, at the first DebugOut; later changes to the variable have no effect.
  static const bool on = [] {
    const char* v = std::getenv("TELVIRA_DEBUG");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}
}  // namespace

void DebugOut(std::string_view text) {
  std::lock_guard lock(SinkMutex());
  if (ToStderr()) std::fwrite(text.data(), 1, text.size(), stderr);
  for (DebugSink* sink : Sinks()) sink->Append(text);
}

DebugSink::DebugSink() {
  std::lock_guard lock(SinkMutex());
  Sinks().push_back(this);
}

DebugSink::~DebugSink() {
  std::lock_guard lock(SinkMutex());
  auto& sinks = Sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), this), sinks.end());
}

std::string DebugSink::Text() const {
  std::lock_guard lock(SinkMutex());
  return text_;
}

void DebugSink::Clear() {
  std::lock_guard lock(SinkMutex());
  text_.clear();
}

// DebugOut already holds SinkMutex here; taking it again would deadlock.
void DebugSink::Append(std::string_view text) { text_.append(text); }
