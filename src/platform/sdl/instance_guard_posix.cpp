// SPDX-License-Identifier: MIT
// Implements: one running copy per user and display, through an abstract
// Unix socket name. The kernel drops the name when the process ends, however
// it ends, so a crashed copy never blocks the next start and no file is left
// anywhere. A second copy sends the first one byte over the socket, asking
// it to bring its window forward; the first reads it without blocking.
// Does not: work across users or machines (nor should it).
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/sdl/sdl_state.h"

namespace {

int guardFd = -1;

socklen_t GuardAddress(const std::string& name, const std::string& display, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string id = name + "-" + std::to_string(getuid()) + "-" + display;
  // Leading zero byte: the abstract namespace, no file on disk.
  const size_t len = std::min(id.size(), sizeof addr.sun_path - 2);
  std::memcpy(addr.sun_path + 1, id.data(), len);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
}

}  // namespace

bool AcquireInstanceGuard(const std::string& name, const std::string& display) {
  if (guardFd >= 0) return true;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;  // cannot tell: let the game run rather than refuse it
  sockaddr_un addr;
  const socklen_t addrLen = GuardAddress(name, display, addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) {
    if (errno != EADDRINUSE) {
      // Not taken, just not ours to have (no memory, a sandbox's rules):
      // whether another copy runs cannot be told, so this one runs.
      std::fprintf(stderr, "zumbo: cannot tell whether another copy runs (%s); starting anyway\n",
                   std::strerror(errno));
      close(fd);
      return true;
    }
    // The name is taken: ask its holder to show itself. A full queue or a
    // holder that just ended loses the request, which costs nothing.
    const char raise = 'r';
    sendto(fd, &raise, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), addrLen);
    close(fd);
    return false;
  }
  guardFd = fd;
  return true;
}

bool InstanceGuardAsked() {
  if (guardFd < 0) return false;
  bool asked = false;
  char bytes[16];
  while (recv(guardFd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) asked = true;
  return asked;
}

void ReleaseInstanceGuard() {
  if (guardFd >= 0) close(guardFd);
  guardFd = -1;
}
