// Files written beside their target.
#include "brBesideFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// Creates a uniquely named temporary file in the target's own directory, so that renaming it onto
// the target replaces the old file in one step. The caller takes the descriptor with Release,
// writes and closes it, then calls Commit. Until a Commit succeeds, the destructor unlinks the
// temporary file and leaves the target alone.
brBesideFile::brBesideFile(char const *target) : m_target(target ? target : "") {
  if (m_target.empty()) return;
  std::string dir = ".";
  size_t slash = m_target.find_last_of('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : m_target.substr(0, slash);
  std::string tmpl = dir + "/.brXXXXXX";
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  int fd = ::mkstemp(path.data());
  if (fd < 0) return;
  m_temp = path.data();
  // The new file gets the mode the target has, or the usual mode of a new file.
  struct stat st;
  mode_t mode;
  if (::stat(m_target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; mask 022 gives mode
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  m_fd = fd;
}

brBesideFile::~brBesideFile() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

int brBesideFile::Release() {
  int fd = m_fd;
  m_fd = -1;
  return fd;
}

bool brBesideFile::Commit(char const *other) {
  if (m_temp.empty() || m_fd >= 0) return false;
  if (::rename(m_temp.c_str(), other ? other : m_target.c_str()) != 0) return false;
  m_temp.clear();
  return true;
}
