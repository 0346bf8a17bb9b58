// One datagram sent with a source address of the caller's choosing: as the host with that
// address would send it (a lab phone's address, or one of loopback's 127/8 for a made-up
// stranger). Header-only: the tests' crafted replies send this way too.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace phonesim {

// sendmsg's result: the bytes sent, or -1 with errno. from is in network order.
inline ssize_t SendFrom(int fd, const sockaddr_in& to, std::uint32_t from, const void* data,
                        std::size_t size) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  iovec part{const_cast<void*>(data), size};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_spec_dst.s_addr = from;
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  return sendmsg(fd, &message, 0);
}

}  // namespace phonesim
