// Text files: the writer's CR LF line ends, the reader's LF / CR LF lines (long ones, ones
// that cross its buffer, zero bytes), and what each refuses to open.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/new_file.h"
#include "support/temp_dir.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  TextFileReader reader;
  std::vector<std::string> lines;
  if (!reader.Open(path)) return {"<not opened>"};
  std::string line;
  TextFileReader::Result r;
  while ((r = reader.ReadLine(line)) == TextFileReader::kLine) lines.push_back(line);
  if (r == TextFileReader::kError) lines.push_back("<error>");
  return lines;
}

TEST(TextFileWriter, TurnsEveryLineFeedIntoCrLf) {
  TempDir dir;
  const auto path = dir.path() / "Log.txt";
  TextFileWriter w;
  ASSERT_TRUE(w.Open(path, TextFileWriter::kCreate));
  // A "\r\n" already in the text becomes CR CR LF, as the duplicate report relies on.
  EXPECT_TRUE(w.Write("a\nb\r\n\nc"));
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\r\n\r\nc");
}

TEST(TextFileWriter, CreateEmptiesAndAppendNeverCreates) {
  TempDir dir;
  const auto path = dir.path() / "Log.txt";
  TextFileWriter w;
  EXPECT_FALSE(w.Open(path, TextFileWriter::kAppendExisting));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(w.Write("x"));

  ASSERT_TRUE(w.Open(path, TextFileWriter::kCreate));
  w.Write("old old old\n");
  w.Close();
  ASSERT_TRUE(w.Open(path, TextFileWriter::kCreate));
  w.Write("new\n");
  w.Close();
  ASSERT_TRUE(w.Open(path, TextFileWriter::kAppendExisting));
  w.Write("more\n");
  w.Close();
  EXPECT_EQ(ReadBytes(path), "new\r\nmore\r\n");

  EXPECT_FALSE(w.Open(dir.path(), TextFileWriter::kAppendExisting));
  EXPECT_FALSE(w.Open(dir.path() / "missing" / "Log.txt", TextFileWriter::kCreate));
}

// Blocks larger than the writer's buffer leave it in several writes; blocks of threads side by
// side must still come out whole, each after the other.
TEST(AppendWhole, BlocksOfThreadsSideBySideNeverMix) {
  TempDir dir;
  const auto path = dir.path() / "Log.txt";
  EXPECT_FALSE(AppendWhole(path, "x"));  // never creates the file
  TextFileWriter create;
  ASSERT_TRUE(create.Open(path, TextFileWriter::kCreate));
  create.Close();

  constexpr int kThreads = 8, kBlocks = 20, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&path, t] {
      for (int b = 0; b < kBlocks; ++b) {
        const std::string tag = std::to_string(t) + "/" + std::to_string(b);
        std::string block;
        for (int i = 0; i < kLines; ++i) block += tag + " line of the block\n";
        EXPECT_TRUE(AppendWhole(path, block));
      }
    });
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kBlocks * kLines));
  for (std::size_t i = 0; i < lines.size(); i += kLines)
    for (std::size_t k = i + 1; k < i + kLines; ++k) ASSERT_EQ(lines[k], lines[i]) << k;
}

TEST(TextFileReader, HandsOutLinesWithoutTheirEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\r\n\n", {"", "", ""}},
      {"a\rb\r\r\n", {"a\rb\r"}},  // only the CR right before the LF belongs to the end
      {std::string("x\0y\n\0\n", 6), {std::string("x\0y", 3), std::string(1, '\0')}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto path = dir.path() / "in.csv";
    ASSERT_TRUE(WriteBinaryFile(path, c.bytes));
    EXPECT_EQ(ReadLines(path), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextFileReader, LinesLongerThanAndAcrossItsBuffer) {
  TempDir dir;
  const auto path = dir.path() / "big.csv";
  std::vector<std::string> lines;
  std::string bytes;
  // Many short lines, so that some cross each refill, then one line of 3 MB.
  for (int i = 0; i < 120000; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back(std::string(3 << 20, 'x'));
  lines.push_back("after");
  for (const auto& l : lines) bytes += l + "\r\n";
  ASSERT_TRUE(WriteBinaryFile(path, bytes));
  EXPECT_TRUE(ReadLines(path) == lines);

  TextFileReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::string line;
  while (reader.ReadLine(line) == TextFileReader::kLine) {
  }
  ASSERT_TRUE(reader.Rewind());
  ASSERT_EQ(reader.ReadLine(line), TextFileReader::kLine);
  EXPECT_EQ(line, "line 0");
}

TEST(TextFileReader, RefusesDirectoriesAndMissingFiles) {
  TempDir dir;
  TextFileReader reader;
  EXPECT_FALSE(reader.Open(dir.path()));
  EXPECT_FALSE(reader.Open(dir.path() / "missing.csv"));
  std::string line;
  EXPECT_EQ(reader.ReadLine(line), TextFileReader::kError);
}

TEST(WriteBinaryFile, WritesBytesAsGiven) {
  TempDir dir;
  const auto path = dir.path() / "block.bin";
  const std::string bytes("\n\r\n\0\xff", 5);
  ASSERT_TRUE(WriteBinaryFile(path, "longer content first"));
  ASSERT_TRUE(WriteBinaryFile(path, bytes));
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_FALSE(WriteBinaryFile(dir.path(), bytes));
}

// The update log lives in a folder others may write to. Appends go to the file this process
// created, through the descriptor it was created with: a name swapped for a link, or for
// another file, mid-run gets none of the run's entries.
TEST(AppendWhole, GoesOnlyToTheFileThisProcessCreated) {
  TempDir dir("telvira-append");
  TextFileWriter writer;
  const auto name = CreateNewTextFile(writer, dir.path(), "Log", ".txt");
  ASSERT_TRUE(name);
  ASSERT_TRUE(writer.Write("load\n"));
  ASSERT_TRUE(writer.Close());
  const std::filesystem::path log = dir.path() / *name, victim = dir.path() / "victim.txt";
  std::ofstream(victim) << "keep";

  EXPECT_TRUE(AppendWhole(log, "one\n"));
  // The log renamed away and a link planted under its name.
  std::filesystem::rename(log, dir.path() / "moved.txt");
  std::filesystem::create_symlink(victim, log);
  EXPECT_FALSE(AppendWhole(log, "two\n"));
  // Another file under its name.
  std::filesystem::remove(log);
  std::ofstream(log) << "other";
  EXPECT_FALSE(AppendWhole(log, "three\n"));
  EXPECT_EQ(ReadBytes(victim), "keep");
  EXPECT_EQ(ReadBytes(log), "other");
  EXPECT_EQ(ReadBytes(dir.path() / "moved.txt"), "load\r\none\r\n");

  // A file this process did not create is never reached through a link either.
  const std::filesystem::path planted = dir.path() / "planted.txt";
  std::filesystem::create_symlink(victim, planted);
  EXPECT_FALSE(AppendWhole(planted, "four\n"));
  EXPECT_EQ(ReadBytes(victim), "keep");
}

// The next run's first entry after a summary written without a line end starts a line.
TEST(EndLastLine, AddsALineEndOnlyWhereTheLastLineHasNone) {
  TempDir dir("telvira-append");
  struct Case {
    std::string before, after;
  };
  const Case cases[] = {{"", ""},
                        {"1 Failed!\r\nPlease check update Log file!",
                         "1 Failed!\r\nPlease check update Log file!\r\n"},
                        {"entry\r\n", "entry\r\n"}};
  for (const Case& c : cases) {
    TextFileWriter writer;
    const auto name = CreateNewTextFile(writer, dir.path(), "Log", ".txt");
    ASSERT_TRUE(name);
    ASSERT_TRUE(writer.Close());
    const std::filesystem::path log = dir.path() / *name;
    if (!c.before.empty()) {
      std::ofstream(log, std::ios::binary) << c.before;
    }
    EXPECT_TRUE(EndLastLine(log)) << c.before;
    EXPECT_EQ(ReadBytes(log), c.after);
  }
}

// A disk that fills mid-append (modelled by the file size limit) leaves the file as it was, not
// a cut line, and the append says it failed.
TEST(AppendWhole, AFileThatCannotTakeTheWholeBlockKeepsNoPartOfIt) {
  TempDir dir("telvira-append");
  const std::filesystem::path path = dir.path() / "log.txt";
  WriteBinaryFile(path, std::string(1000, 'a'));
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 1500;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool whole = AppendWhole(path, std::string(400, 'b') + "\n");
  const bool cut = AppendWhole(path, std::string(400, 'c') + "\n");
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(whole);
  EXPECT_FALSE(cut);
  EXPECT_EQ(ReadBytes(path), std::string(1000, 'a') + std::string(400, 'b') + "\r\n");
}

}  // namespace
