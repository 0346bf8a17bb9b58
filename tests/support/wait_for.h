// WaitFor: polls a condition with short pauses until it holds or the time is up. Tests wait
// this way for something they can observe instead of sleeping for a guessed time.
#pragma once
#include <chrono>
#include <functional>

// True as soon as predicate() holds, false when it still does not after timeout. The
// predicate is checked once more at the end, so a slow machine never loses a late success.
bool WaitFor(const std::function<bool()>& predicate,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
