// WSABUF: one send request or one received chunk: a length and an owned data buffer of the
// link's data buffer capacity. Received chunks travel to the owner window with the message
// that carries them; whoever holds the record frees it.
#pragma once
#include <cstdint>
#include <memory>
#include <new>

struct WSABUF {
  std::uint32_t len = 0;
  std::unique_ptr<char[]> buf;
};

// A record with a data buffer of capacity bytes; nullptr when memory runs out.
inline std::unique_ptr<WSABUF> AllocWsaBuf(std::size_t capacity) {
  std::unique_ptr<WSABUF> b(new (std::nothrow) WSABUF);
  if (!b) return nullptr;
  b->buf.reset(new (std::nothrow) char[capacity]);
  if (!b->buf) return nullptr;
  return b;
}
