// Temporary file names for the kernel's file code.
#include "brMemory.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
constexpr std::size_t kNameRoom = 260;  // the callers' buffers hold a path of this size
}

// The file is created by mkstemp itself, so no other process can take the name
// between choosing it and using it.
char *brTempName(char *buf, char const *prefix, int /*flag*/) {
  if (!buf) return nullptr;
  char const *dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string path(dir);
  if (path.back() != '/') path += '/';
  path += prefix ? prefix : "";
  path += "XXXXXX";
  if (path.size() + 1 > kNameRoom) return nullptr;
  int fd = ::mkstemp(path.data());
  if (fd < 0) return nullptr;
  ::close(fd);
  std::memcpy(buf, path.c_str(), path.size() + 1);
  return buf;
}
