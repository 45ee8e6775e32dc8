// Implements: one running copy per user, through an abstract Unix socket name.
// The kernel drops the name when the process ends, however it ends, so a
// crashed copy never blocks the next start and no file is left anywhere.
// Does not: work across users or machines (nor should it).
#include <cstddef>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/platform_state.h"

namespace {
int guardFd = -1;
}

bool AcquireInstanceGuard(const std::string& name) {
  if (guardFd >= 0) return true;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: let the game run rather than refuse it
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string id = name + "-" + std::to_string(getuid());
  // Leading zero byte: the abstract namespace, no file on disk.
  const size_t len = std::min(id.size(), sizeof addr.sun_path - 2);
  std::memcpy(addr.sun_path + 1, id.data(), len);
  const socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) {
    close(fd);
    return false;
  }
  guardFd = fd;
  return true;
}

void ReleaseInstanceGuard() {
  if (guardFd >= 0) close(guardFd);
  guardFd = -1;
}
