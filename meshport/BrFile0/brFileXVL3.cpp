// The XVL3 file classes: settings, the version probe and the reads through the SAX driver.
#include "brFileXVL3.h"

#include <locale.h>

#include <cctype>
#include <cstring>
#include <string>

#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brSaxElem.h"

namespace {

constexpr char kSrcBase[] = "brFileXVL3Base";
constexpr char kSrcSax[] = "brFileXVL3Sax";

// The extra 1 stores the terminating zero, which GetEncoding relies on when it returns the array's
// data as a C string.
brArray<char> Text(char const *s) { return brArray<char>(s, static_cast<int>(std::strlen(s)) + 1); }

// The locale of the read's thread for an encoding's kind, restored when the read ends.
class ReadLocale {
public:
  // Systems spell the same locale differently, so the names are tried in turn until one opens. For
  // kind 0, or when none is installed, m_loc stays null and the thread keeps its locale.
  explicit ReadLocale(int kind) {
    static char const *const ja[] = {"ja_JP.UTF-8", "ja_JP.utf8", "ja_JP", nullptr};
    static char const *const ko[] = {"ko_KR.UTF-8", "ko_KR.utf8", "ko_KR", nullptr};
    char const *const *names = kind == 1 ? ja : kind == 2 ? ko : nullptr;
    for (int i = 0; names && names[i] && !m_loc; i++)
      m_loc = newlocale(LC_ALL_MASK, names[i], static_cast<locale_t>(0));
    // uselocale changes the calling thread only, so other threads keep their own setting during
    // the read.
    if (m_loc) m_old = uselocale(m_loc);
  }
  ~ReadLocale() {
    if (m_loc) {
      // The old locale has to be back in use before the new one is freed, since freeing a locale
      // still in use is undefined.
      uselocale(m_old);
      freelocale(m_loc);
    }
  }
  // A copy would free the same locale twice.
  ReadLocale(ReadLocale const &) = delete;
  ReadLocale &operator=(ReadLocale const &) = delete;

private:
  locale_t m_loc = static_cast<locale_t>(0);
  locale_t m_old = static_cast<locale_t>(0);
};

}  // namespace

// ---- base -------------------------------------------------------------------------------------

brFileXVL3Base::brFileXVL3Base()
    : m_encoding(Text("UTF-8")), m_flag(2), m_hook(nullptr), m_locale(0) {
  brXVL3StartXml();
}

// Copying carries the settings over but does not call brXVL3StartXml again.
brFileXVL3Base::brFileXVL3Base(brFileXVL3Base const &o)
    : brFileBase(o), m_encoding(o.m_encoding), m_flag(o.m_flag), m_reserved1(o.m_reserved1),
      m_reserved2(o.m_reserved2), m_handlers(o.m_handlers), m_hook(o.m_hook),
      m_userNums(o.m_userNums), m_userTexts(o.m_userTexts), m_locale(o.m_locale) {}

brFileXVL3Base &brFileXVL3Base::operator=(brFileXVL3Base const &o) {
  if (this == &o) return *this;
  brFileBase::operator=(o);
  m_encoding = o.m_encoding;
  m_flag = o.m_flag;
  m_reserved1 = o.m_reserved1;
  m_reserved2 = o.m_reserved2;
  m_handlers = o.m_handlers;
  m_hook = o.m_hook;
  m_userNums = o.m_userNums;
  m_userTexts = o.m_userTexts;
  m_locale = o.m_locale;
  return *this;
}

brFileXVL3Base::~brFileXVL3Base() {}

void brFileXVL3Base::SetEncoding(char const *name) {
  if (!name) {
    m_encoding = Text("UTF-8");
    m_locale = 0;
    return;
  }
  std::string low(name);
  // The lower-case copy serves the comparison only, so "Shift_JIS" matches while the name is
  // stored as given. The cast to unsigned char is needed because tolower is undefined for negative
  // values other than EOF.
  for (char &c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (low == "shift_jis" || low == "euc-jp" || low == "iso-2022-jp")
    m_locale = 1;
  else if (low == "euc-kr" || low == "iso-2022-kr")
    m_locale = 2;
  m_encoding = Text(name);
}

void brFileXVL3Base::SetUserTables(brArray<int> const &nums, brArray<brArray<char>> const &texts) {
  m_userNums = nums;
  m_userTexts = texts;
}

void brFileXVL3Base::GetUserTables(brArray<int> *nums, brArray<brArray<char>> *texts) const {
  if (nums) *nums = m_userNums;
  if (texts) *texts = m_userTexts;
}

// Handlers are held as bare pointers and this class never deletes them, so they must stay alive
// until the read that uses them is over.
void brFileXVL3Base::AddElemHandler(brSaxElemBase *h) {
  if (h) m_handlers.Insert(h, -1);
}

int brFileXVL3Base::ClearElemHandlers() {
  m_handlers.Clear();
  return 0;
}

// An index out of range gives null, so callers can walk upward until null.
brSaxElemBase *brFileXVL3Base::ElemHandler(int i) const {
  return i >= 0 && i < m_handlers.Size() ? m_handlers[i] : nullptr;
}

// The object takes ownership of the hook and deletes the one it replaces. Passing the current hook
// again must not delete it, or m_hook would dangle.
void brFileXVL3Base::SetWriteHook(brDomFuncBase *hook) {
  if (hook != m_hook) delete m_hook;
  m_hook = hook;
}

void brFileXVL3Base::DeleteWriteHook() {
  delete m_hook;
  // Cleared so that a later SetWriteHook or DeleteWriteHook does not delete the same hook again.
  m_hook = nullptr;
}

int brFileXVL3Base::ProbeVersion(char const *) { throw brErrNoSupport(kSrcBase, 331); }

brModel *brFileXVL3Base::ReadShells(brModel *, brGroup *, char const *, int, brArray<brShell *> *,
                                    int *, int *, int *, xercesc_3_2::DOMDocument *) {
  throw brErrNoSupport(kSrcBase, 368);
}

brModel *brFileXVL3Base::ReadModel(brModel *, char const *, int, brArray<brShell *> *, int *,
                                   int *, int *, xercesc_3_2::DOMDocument *) {
  throw brErrNoSupport(kSrcBase, 354);
}

void brFileXVL3Base::WriteShells(brArray<brShell *> const &, char const *, int) {
  throw brErrNoSupport(kSrcBase, 399);
}
void brFileXVL3Base::WriteGroup(brGroup *, char const *, int) { throw brErrNoSupport(kSrcBase, 389); }
void brFileXVL3Base::WriteModel(brModel *, char const *, int) { throw brErrNoSupport(kSrcBase, 379); }
void brFileXVL3Base::WriteShellsTo(brArray<brShell *> const &, void *, int) {
  throw brErrNoSupport(kSrcBase, 429);
}
void brFileXVL3Base::WriteGroupTo(brGroup *, void *, int) { throw brErrNoSupport(kSrcBase, 419); }
void brFileXVL3Base::WriteModelTo(brModel *, void *, int) { throw brErrNoSupport(kSrcBase, 409); }
void brFileXVL3Base::WriteModelPlain(brModel *, char const *, int) {
  throw brErrNoSupport(kSrcBase, 438);
}

// ---- reading ----------------------------------------------------------------------------------

int brFileXVL3Sax::ProbeVersion(char const *path) {
  // Every failure on this road answers 0, never an exception: no path, no file, a short file, or a
  // header of another kind.
  if (!path) return 0;
  std::FILE *f = std::fopen(path, "rb");
  std::string local;
  // The path is tried as it stands first; only when that fails is it converted to a local one.
  if (!f && brXVL3LocalPath(path, &local)) f = std::fopen(local.c_str(), "rb");
  if (!f) return 0;
  unsigned char h[64];
  size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n < sizeof h) return 0;
  // A zero in the last byte guarantees that the digit loop below stops inside the buffer.
  h[63] = 0;
  // 1F 8B is the gzip signature, and a flag byte of 0x10 means that a comment is the only optional
  // header field. The comment therefore starts right after the fixed ten bytes, at offset 10.
  if (h[0] != 0x1F || h[1] != 0x8B || h[3] != 0x10) return 0;
  if (std::memcmp(h + 10, "XVL:version=", 12) != 0) return 0;
  long v = 0;
  // The label takes 12 bytes from offset 10, so digits start at 22: "XVL:version=3" gives 3.
  // Another digit is read only while v is below 100000000, so v never exceeds 999999999 and fits
  // an int.
  for (int i = 22; h[i] >= '0' && h[i] <= '9' && v < 100000000; i++) v = v * 10 + (h[i] - '0');
  return v >= 1 ? static_cast<int>(v) : 0;
}

brModel *brFileXVL3Sax::ReadModel(brModel *target, char const *path, int flags,
                                  brArray<brShell *> *shells, int *outPlain, int *outPrecision,
                                  int *outFlags, xercesc_3_2::DOMDocument *dom) {
  // Checked here as well as in ReadShells, so the error carries this method's own number.
  if (!path) throw brErrFileNoOpen(kSrcSax, 159);
  return ReadShells(target, nullptr, path, flags, shells, outPlain, outPrecision, outFlags, dom);
}

brModel *brFileXVL3Sax::ReadShells(brModel *target, brGroup *group, char const *path, int flags,
                                   brArray<brShell *> *shells, int *outPlain, int *outPrecision,
                                   int *outFlags, xercesc_3_2::DOMDocument *dom) {
  if (!path) throw brErrFileNoOpen(kSrcSax, 216);
  // The reader gets the addresses of the user tables, so these must not change while the read
  // runs.
  brFileXVL3SaxRead ctx(&m_userNums, &m_userTexts);
  ctx.SetDomDocument(dom);
  // Extension handlers serve this read only.
  brArray<brSaxElemBase *> ext = m_handlers;
  // Emptied before the read, not after it, so a read that throws also leaves no handlers behind
  // for the next one.
  ClearElemHandlers();
  for (int i = 0; i < ext.Size(); i++) ctx.AddHandler(ext[i]);
  // Declared after ctx and so destroyed before it; the thread's locale returns on a normal end and
  // on an exception alike.
  ReadLocale loc(m_locale);
  return ctx.Read(target, group, path, flags, shells, outPlain, outPrecision, outFlags);
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

constexpr char kSrcFile[] = "brFileXVL3";

// The path must take the written file: it is created (empty) when missing and closed again. An
// existing file is opened without being cut, so a write refused later leaves it as it was.
void OpenablePath(char const *path, int line) {
  if (!path) throw brErrFileNoOpen(kSrcFile, line);
  std::FILE *f = std::fopen(path, "a");
  if (!f) throw brErrFileNoOpen(kSrcFile, line);
  std::fclose(f);
}

}  // namespace

// Where the writer would take the hook and write: the hook it would have used is spent all the same.
void brFileXVL3::NoWriter(bool withHook, int line) {
  // The hook goes before the throw, since nothing after the throw would run.
  if (withHook) DeleteWriteHook();
  throw brErrNoSupport(kSrcFile, line);
}

// The path is checked before the list, so an empty list still creates a missing file. It then
// fails with brErrInvShell and keeps the hook, because NoWriter is not reached.
void brFileXVL3::WriteShells(brArray<brShell *> const &shells, char const *path, int) {
  OpenablePath(path, 501);
  if (shells.Size() == 0) throw brErrInvShell(kSrcFile, 503);
  NoWriter(true, 505);
}

void brFileXVL3::WriteGroup(brGroup *, char const *path, int) {
  OpenablePath(path, 511);
  NoWriter(true, 513);
}

void brFileXVL3::WriteModel(brModel *, char const *path, int) {
  OpenablePath(path, 521);
  NoWriter(true, 523);
}

// There is no path to check here, and the hook survives the refusal, unlike in the variants that
// write shells, a group or a model to a path.
void brFileXVL3::WriteShellsTo(brArray<brShell *> const &shells, void *, int) {
  if (shells.Size() == 0) throw brErrInvShell(kSrcFile, 531);
  NoWriter(false, 533);
}

void brFileXVL3::WriteGroupTo(brGroup *, void *, int) { NoWriter(false, 543); }

void brFileXVL3::WriteModelTo(brModel *, void *, int) { NoWriter(false, 553); }

// Takes a path but passes false, so a hook that has been set stays for a later write.
void brFileXVL3::WriteModelPlain(brModel *, char const *path, int) {
  OpenablePath(path, 561);
  NoWriter(false, 563);
}
