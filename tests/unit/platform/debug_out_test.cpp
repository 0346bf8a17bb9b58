// DebugOut: every live sink gets every text in order, from any thread; a sink that is gone
// gets nothing.
#include "platform/debug_out.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DebugOut, LiveSinksCollectInOrder) {
  DebugSink outer;
  DebugOut("first\n");
  {
    // Lives only for this block, so it misses the first text, sent before it existed, and the
    // third, sent after its destruction.
    DebugSink inner;
    DebugOut("second\n");
    EXPECT_EQ(inner.Text(), "second\n");
  }
  DebugOut("third\n");
  EXPECT_EQ(outer.Text(), "first\nsecond\nthird\n");
  outer.Clear();
  DebugOut("fourth\n");
  EXPECT_EQ(outer.Text(), "fourth\n");
}

TEST(DebugOut, TextsFromManyThreadsArriveWhole) {
  DebugSink sink;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) DebugOut("thread " + std::to_string(t) + " says hello\n");
    });
  // Joining first means all 4000 calls have returned before the text is read.
  for (auto& th : threads) th.join();
  std::string text = sink.Text();
  int lines = 0;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    // 7 + 1 + 11 characters make 19, as t stays a single digit; testing the size first keeps
    // substr(7, 1) from throwing on a shorter line.
    EXPECT_TRUE(line.size() == 19 && line == "thread " + line.substr(7, 1) + " says hello") << line;
    ++lines;
  }
  EXPECT_EQ(lines, 8 * 500);
}

}  // namespace
