// A new file beside its target: made race-free (mkstemp) in the target's folder under a short name
// of its own, so that any name the folder takes can be written; renamed over the target by Commit,
// removed on every other way out.
#ifndef BR_BESIDE_FILE_H
#define BR_BESIDE_FILE_H

#include <string>

class brBesideFile {
public:
  explicit brBesideFile(char const *target);
  ~brBesideFile();
  brBesideFile(brBesideFile const &) = delete;
  brBesideFile &operator=(brBesideFile const &) = delete;

  bool Ok() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  // Hands the descriptor to the caller, who closes it before Commit.
  int Release();
  // Renames the written file over the target (or over `other`, a name its owner took since);
  // false (and the file removed) when that fails.
  bool Commit(char const *other = nullptr);
  std::string const &TempPath() const { return m_temp; }

private:
  std::string m_target;
  std::string m_temp;
  int m_fd = -1;
};

#endif
