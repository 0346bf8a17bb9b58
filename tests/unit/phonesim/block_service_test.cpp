// phonesim's configuration block service (read, write, commit) and firmware service.
#include <chrono>
#include <cstring>
#include <fstream>

#include "phonesim_fixture.h"
#include "support/wait_for.h"

namespace {

using phonesim::kBlockSize;
using phonesim::kChunkSize;

// Drives phonesim over TCP as the tool would and compares three views of the result: the bytes on
// the wire, the block stored in the state folder and the recorded sessions. A block is 64 pieces
// of 128 bytes, 8192 in all; it is read with one "sh" request per piece and written as chunks that
// are acknowledged one by one. A final byte gives the chunks their meaning: 0x80 commits a block
// and 0x81 ends a firmware image. Each accepted connection becomes one session record, so a test
// must count its own reads and probes when it waits for records or indexes them.
Bytes Quad(const std::string& text) {
  Bytes b(4);
  unsigned a = 0, c = 0, d = 0, e = 0;
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &c, &d, &e);
  b = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
       static_cast<std::uint8_t>(e)};
  return b;
}

// The range is not checked, so offset + size must stay within the block; the tests assert the
// block's size before they cut fields from it.
Bytes At(const Bytes& block, std::size_t offset, std::size_t size) {
  return Bytes(block.begin() + static_cast<long>(offset),
               block.begin() + static_cast<long>(offset + size));
}

// Both ends are inclusive: 512 to 3711 covers 3200 bytes. An index past the block's end is not
// caught.
bool AllZero(const Bytes& block, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i <= last; ++i)
    if (block[i] != 0) return false;
  return true;
}

// A text field holds printable characters, then zeros to its end.
std::string TextField(const Bytes& block, std::size_t offset, std::size_t width) {
  std::string text;
  // The index is shared by both loops, so the second starts at the first zero. With width 5, the
  // bytes 'a', 'b', 0, 0, 0 give "ab", but 'a', 0, 'b', 0, 0 give the marker. A text that fills
  // the whole width is valid and leaves the second loop nothing to do.
  std::size_t i = 0;
  for (; i < width && block[offset + i] != 0; ++i) text += static_cast<char>(block[offset + i]);
  for (; i < width; ++i)
    if (block[offset + i] != 0) return "<not zero-filled>";
  return text;
}

TEST_F(PhonesimTest, ReadServesAPlausibleSeedBlockInWhole128BytePieces) {
  ASSERT_TRUE(Launch(Addr(7)));
  const Bytes block = ReadBlock(Addr(7));
  ASSERT_EQ(block.size(), kBlockSize);

  const std::string gateway = Addr(1);
  struct Field {
    const char* name;
    std::size_t offset;
    Bytes bytes;
  };
  // Ports are stored high byte first: 5060 is 0x13C4, so the block holds 0x13 and then 0xC4.
  const Field fields[] = {
      {"ipAddress", 6, Quad(Addr(7))},         {"subnetMask", 32, {255, 255, 255, 0}},
      {"defaultGateway", 36, Quad(gateway)},   {"sipListenPort 5060", 240, {0x13, 0xC4}},
      {"sipDestPort 5060", 352, {0x13, 0xC4}}, {"phonebookCount", 103, {0}},
  };
  for (const Field& f : fields) EXPECT_EQ(At(block, f.offset, f.bytes.size()), f.bytes) << f.name;
  EXPECT_GE(block[42], 3);  // handsetVolume 3..33
  EXPECT_LE(block[42], 33);
  // The stored value is the volume plus 18, so 19 to 33 stands for volumes 1 to 15.
  EXPECT_GE(block[51], 19);  // speakerVolume + 18
  EXPECT_LE(block[51], 33);
  EXPECT_EQ(block[43] & ~0xA0, 0);  // voiceFlags: only the VAD and AEC bits
  EXPECT_LE(block[354], 73);        // timeZone index
  EXPECT_FALSE(TextField(block, 16, 15).empty());
  // The marker is itself a non-empty string, so the check above would pass on a badly filled
  // field; this one rules that out.
  EXPECT_NE(TextField(block, 16, 15), "<not zero-filled>");
  EXPECT_EQ(TextField(block, 416, 40), gateway);  // sipServerAddress as text
  EXPECT_NE(TextField(block, 384, 32), "<not zero-filled>");
  EXPECT_TRUE(AllZero(block, 512, 3711)) << "FDB region";
  EXPECT_TRUE(AllZero(block, 6144, 6783)) << "phone book region";
  EXPECT_NE(block[0], 's') << "a write of this block would look like a read request";

  EXPECT_EQ(StoredBlock(Addr(7)), block) << "block.bin is created on first use";
  const auto sessions = Sessions(Addr(7), 1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].kind, "read");
  EXPECT_EQ(sessions[0].outcome, "ok");
  EXPECT_EQ(sessions[0].requests, 64);
  EXPECT_EQ(sessions[0].replies, 64);
  // 64 requests of the two bytes "sh" make 128 bytes in.
  EXPECT_EQ(sessions[0].bytesIn, 128u);
  EXPECT_EQ(sessions[0].bytesOut, kBlockSize);
}

TEST_F(PhonesimTest, SeedBlockIsTheSameOnEveryFreshStartAndDiffersPerPhone) {
  ASSERT_TRUE(Launch(Addr(7) + "," + Addr(8)));
  const Bytes first7 = ReadBlock(Addr(7));
  const Bytes first8 = ReadBlock(Addr(8));
  // The first phonesim is stopped before its folder is deleted, so the next launch finds no stored
  // block and has to build the seed again.
  sim_.reset();
  std::filesystem::remove_all(state_);

  ASSERT_TRUE(Launch(Addr(7)));
  EXPECT_EQ(ReadBlock(Addr(7)), first7);
  ASSERT_EQ(first8.size(), kBlockSize);
  // The blocks already differ in the address at offset 6, so comparing them whole would prove
  // nothing about this region.
  EXPECT_NE(At(first7, 6784, 1408), At(first8, 6784, 1408)) << "the phone's own bytes";
}

TEST_F(PhonesimTest, StartsFromTheBlockFoundInTheStateFolder) {
  Bytes pattern(kBlockSize);
  // The product wraps at 256 and the pattern repeats every 256 bytes, so two neighbouring 128-byte
  // pieces differ and swapping them would show.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 13);
  struct Case {
    const char* name;
    int host;
    Bytes file;
    bool servedAsIs;
  };
  const Case cases[] = {{"whole block", 11, pattern, true},
                        {"short file", 12, Bytes(10, 0x42), false},
                        {"long file", 13, Bytes(kBlockSize + 1, 0x42), false}};
  for (const Case& c : cases) {
    // The files are put in place before Launch, so the phones meet them instead of an empty
    // folder.
    std::filesystem::create_directories(phonesim::PhoneDir(state_, Addr(c.host)));
    std::ofstream(phonesim::BlockPath(state_, Addr(c.host)), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<long>(c.file.size()));
  }
  ASSERT_TRUE(Launch(Addr(11) + "-" + Addr(13)));
  for (const Case& c : cases) {
    const Bytes block = ReadBlock(Addr(c.host));
    ASSERT_EQ(block.size(), kBlockSize) << c.name;
    if (c.servedAsIs) {
      EXPECT_EQ(block, c.file) << c.name;
    } else {
      // Had the filler been served, these four bytes would all be 0x42; the phone's own address
      // shows a fresh seed.
      EXPECT_EQ(At(block, 6, 4), Quad(Addr(c.host))) << c.name << ": a damaged block is reseeded";
      EXPECT_EQ(StoredBlock(Addr(c.host)), block) << c.name;
    }
  }
}

TEST_F(PhonesimTest, CommittedWriteOfWholeBlockReplacesIt) {
  ASSERT_TRUE(Launch(Addr(20)));
  Bytes block = ReadBlock(Addr(20));
  ASSERT_EQ(block.size(), kBlockSize);
  // XOR with a non-zero value changes every byte, so a chunk that was not stored cannot pass for a
  // stored one.
  for (auto& b : block) b ^= 0x5A;
  {
    plain_socket::Fd fd = Connect(Addr(20));
    SendChunks(fd, block, 64);
    SendByte(fd, 0x80);
    ExpectAck(fd, "commit acknowledgement");
  }
  EXPECT_EQ(StoredBlock(Addr(20)), block) << "stored before the commit is acknowledged";
  EXPECT_EQ(ReadBlock(Addr(20)), block);

  // Three sessions are due: the first read, the write and the read-back above. The write is
  // therefore at index 1.
  const auto sessions = Sessions(Addr(20), 3);
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[1].kind, "write");
  EXPECT_EQ(sessions[1].outcome, "ok");
  EXPECT_TRUE(sessions[1].stored);
  EXPECT_EQ(sessions[1].chunks, 64);
  // 64 chunk acknowledgements and one for the commit, at one byte each, which also gives the 65
  // bytes out.
  EXPECT_EQ(sessions[1].replies, 65);
  EXPECT_EQ(sessions[1].bytesIn, kBlockSize + 1);
  EXPECT_EQ(sessions[1].bytesOut, 65u);
  // For a write session this field carries the checksum of the written block, despite its name.
  EXPECT_EQ(sessions[1].firmwareCrc, phonesim::Crc32(block.data(), block.size()));
}

TEST_F(PhonesimTest, WriteThatIsNotOneCommittedWholeBlockStoresNothing) {
  ASSERT_TRUE(Launch(Addr(21)));
  const Bytes original = ReadBlock(Addr(21));
  ASSERT_EQ(original.size(), kBlockSize);
  // Sized for the largest case, 65 chunks or 8320 bytes, because SendChunks needs that much data
  // behind it.
  Bytes other(65 * kChunkSize, 0x33);

  struct Case {
    const char* name;
    std::size_t chunks;
    bool commit;
    const char* kind;
    const char* outcome;
  };
  // Without the final byte phonesim cannot tell a block write from a firmware image, so those
  // sessions are recorded as "data" and not as "write".
  const Case cases[] = {{"63 chunks, commit", 63, true, "write", "rejected"},
                        {"64 chunks, no commit", 64, false, "data", "incomplete"},
                        {"65 chunks, commit", 65, true, "write", "rejected"},
                        {"commit alone", 0, true, "write", "rejected"},
                        {"half a chunk", 0, false, "data", "incomplete"}};
  // Starts at 1 for the read of the original block; each case then adds one session.
  std::size_t count = 1;
  for (const Case& c : cases) {
    {
      plain_socket::Fd fd = Connect(Addr(21));
      SendChunks(fd, other, c.chunks);
      // Singles out the "half a chunk" case. Its 64 bytes do not complete a chunk, so no
      // acknowledgement is awaited.
      if (c.chunks == 0 && !c.commit) {
        ASSERT_TRUE(plain_socket::SendAll(fd, other.data(), 64));
      }
      if (c.commit) {
        SendByte(fd, 0x80);
        ExpectNothingBeforeClose(fd, c.name);  // the tool must see that the write failed
      }
    }
    const auto sessions = Sessions(Addr(21), ++count);
    ASSERT_EQ(sessions.size(), count) << c.name;
    EXPECT_EQ(sessions.back().kind, c.kind) << c.name;
    EXPECT_EQ(sessions.back().outcome, c.outcome) << c.name;
    EXPECT_FALSE(sessions.back().stored) << c.name;
    EXPECT_EQ(StoredBlock(Addr(21)), original) << c.name;
  }
}

TEST_F(PhonesimTest, FirmwareImageIsAckedThenThePhoneRefusesConnectsForTheRebootTime) {
  Bytes image(512, 0xFF);  // 300 bytes of image, padded to 512 as the loader sends it
  // The image cycles through 0x80, 0x81 and 0x82, so its chunks are full of the commit and
  // end-of-image values, which must count as plain data there.
  for (std::size_t i = 0; i < 300; ++i) image[i] = static_cast<std::uint8_t>(0x80 + i % 3);
  struct Case {
    const char* name;
    int host;
    std::size_t blocks;
  };
  const Case cases[] = {{"four blocks", 30, 4}, {"empty image", 31, 0}};
  ASSERT_TRUE(Launch(Addr(30) + "," + Addr(31), {"--reboot-ms", "1500"}));

  for (const Case& c : cases) {
    {
      plain_socket::Fd fd = Connect(Addr(c.host));
      SendChunks(fd, image, c.blocks);
      SendByte(fd, 0x81);
      ExpectAck(fd, c.name);
    }
    const auto acked = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectError(Addr(c.host)), ECONNREFUSED) << c.name << ": rebooting";
    // The connect that finally succeeds is a session of its own, which is why two are awaited
    // below; the refused ones leave no record.
    EXPECT_TRUE(WaitFor([&] { return ConnectError(Addr(c.host)) == 0; }, std::chrono::seconds(6)))
        << c.name << ": back after the reboot";
    // The clock starts after the acknowledgement has arrived, a little later than the phone's own
    // timer, so the bound is 1000 ms and not the full 1500.
    EXPECT_GE(std::chrono::steady_clock::now() - acked, std::chrono::milliseconds(1000)) << c.name;

    const auto sessions = Sessions(Addr(c.host), 2);
    ASSERT_GE(sessions.size(), 1u) << c.name;
    EXPECT_EQ(sessions[0].kind, "firmware") << c.name;
    EXPECT_EQ(sessions[0].outcome, "ok") << c.name;
    EXPECT_EQ(sessions[0].firmwareSize, c.blocks * kChunkSize) << c.name;
    // The empty image sends just the end byte, so its size is 0 and its checksum is taken over no
    // bytes.
    EXPECT_EQ(sessions[0].firmwareCrc, phonesim::Crc32(image.data(), c.blocks * kChunkSize))
        << c.name;
  }
}

}  // namespace
