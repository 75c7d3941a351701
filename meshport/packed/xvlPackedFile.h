// A new file beside its target: made race-free (mkstemp) in the target's folder, renamed over the
// target by Commit, removed on every other way out.
#ifndef XVL_PACKED_FILE_H
#define XVL_PACKED_FILE_H

#include <string>

class xvlBesideFile {
public:
  explicit xvlBesideFile(char const *target);
  ~xvlBesideFile();
  xvlBesideFile(xvlBesideFile const &) = delete;
  xvlBesideFile &operator=(xvlBesideFile const &) = delete;

  bool Ok() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  // Hands the descriptor to the caller, who closes it before Commit.
  int Release();
  // Renames the written file over the target; false (and the file removed) when that fails.
  bool Commit();
  std::string const &TempPath() const { return m_temp; }

private:
  std::string m_target;
  std::string m_temp;
  int m_fd = -1;
};

#endif
