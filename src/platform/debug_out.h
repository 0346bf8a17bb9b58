// DebugOut: the program's debugger output. Texts go to stderr when TELVIRA_DEBUG=1, and to
// every DebugSink alive at the time (tests read what a piece of code reported). Any thread.
#pragma once
#include <string>
#include <string_view>

void DebugOut(std::string_view text);

// Collects every DebugOut text written while it lives, from any thread.
class DebugSink {
 public:
  DebugSink();
  ~DebugSink();
  DebugSink(const DebugSink&) = delete;
  DebugSink& operator=(const DebugSink&) = delete;

  std::string Text() const;  // everything collected so far, in order
  void Clear();

 private:
  friend void DebugOut(std::string_view text);
  void Append(std::string_view text);
  std::string text_;
};
