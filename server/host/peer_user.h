#pragma once

#include <sys/types.h>

#include <optional>
#include <span>

namespace kest::server {

// Who is at the other end of a loopback TCP connection, as the kernel tells it: the user that made the other end's
// socket. A port on 127.0.0.1 is open to every user of the machine, and her save is hers alone, so each connection is
// asked this as it is accepted, before a byte of it is read.
namespace PeerUser {

// By the kernel's socket diagnostics, looking up the other end by the connection's addresses and ports; nothing when
// it is not found, or has been closed by its program, or when the kernel cannot be asked.
std::optional<uid_t> ByDiagnostics(int descriptor);
// The same, read from the kernel's tables of TCP sockets in /proc.
std::optional<uid_t> ByProcTable(int descriptor);
// The first, or the second where the first cannot be asked at all.
std::optional<uid_t> Of(int descriptor);
// Whether the other end is of the user this server runs as; one whose user cannot be told is not.
bool IsOwn(int descriptor);

// What the kernel said, when it could be asked.
struct Told {
  bool isAsked = false;
  std::optional<uid_t> user;
};
// The kernel's answer to a lookup by the diagnostics, read no further than the bytes that it gave: a message that is
// cut short, or shorter than what its kind holds, tells nothing.
Told ReadAnswer(std::span<const char> answer);

}  // namespace PeerUser

}  // namespace kest::server
