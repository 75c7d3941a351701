// The reading context and the SAX driver of an XVL3 read: handler registry, the SAX handler
// object with its element stack, the input stream, the refill function and the parse.
#include "brFileXVL3SaxRead.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "brAtIDBase.h"
#include "brBasic0.h"
#include "brError.h"
#include "brGrpOp.h"
#include "brPropOp.h"
#include "brEuler.h"
#include "brFileBase.h"
#include "brHistory.h"
#include "brModel.h"
#include "brSaxElems.h"
#include "brTopo.h"
#include "brWorld.h"
#include "xvlFront.h"

using namespace xercesc;

namespace {

constexpr char kSrc[] = "brFileXVL3SaxRead";
constexpr int kChunk = 1024;
// Internal entities may expand this often in one document; a billion-laughs DOCTYPE stops here.
constexpr XMLSize_t kEntityLimit = 10000;
// And each to at most this many characters in full, so that all expansions of a document stay
// within some two and a half million characters.
constexpr std::size_t kEntityChars = 256;

// ---- sources ------------------------------------------------------------------------------------

class FileSource : public brXVL3Source {
public:
  explicit FileSource(std::FILE *f) : m_f(f) {}
  ~FileSource() override { std::fclose(m_f); }
  long Read(unsigned char *buf, long n) override {
    size_t got = std::fread(buf, 1, static_cast<size_t>(n), m_f);
    if (got < static_cast<size_t>(n) && std::ferror(m_f)) return -1;
    return static_cast<long>(got);
  }

private:
  std::FILE *m_f;
};

// A packed document through the XVL file front, opened by the first refill.
class PackedSource : public brXVL3Source {
public:
  explicit PackedSource(std::string const &name) : m_name(name) {}
  ~PackedSource() override { xvlFrontClose(m_h); }
  bool OpenLate() override {
    if (!m_h) m_h = xvlFrontOpen(m_name.c_str());
    return m_h != nullptr;
  }
  long Read(unsigned char *buf, long n) override {
    if (!m_h) return -1;
    long got = 0;
    while (got < n) {
      unsigned part = static_cast<unsigned>(n - got > (1L << 30) ? 1L << 30 : n - got);
      int r = xvlFrontRead(m_h, buf + got, part);
      if (r < 0) return -1;  // a bad checksum or a broken member fails the read
      if (r == 0) break;
      got += r;
    }
    return got;
  }

private:
  std::string m_name;
  xvlFrontHandle *m_h = nullptr;
};

class MemSource : public brXVL3Source {
public:
  MemSource(void const *p, long n) : m_p(static_cast<unsigned char const *>(p)), m_n(n) {}
  long Read(unsigned char *buf, long n) override {
    long k = m_n - m_pos < n ? m_n - m_pos : n;
    if (k > 0) std::memcpy(buf, m_p + m_pos, static_cast<size_t>(k));
    m_pos += k;
    return k;
  }

private:
  unsigned char const *m_p;
  long m_n, m_pos = 0;
};

}  // namespace

// The local path of a "file:" URL ("file:///C|/..." keeps its drive, "%xx" decoded); a text
// without a scheme is a path already; other URLs have none.
bool brXVL3LocalPath(char const *url, std::string *out) {
  if (std::strncmp(url, "file://", 7) != 0) {
    if (std::strstr(url, "://")) return false;
    *out = url;
    return true;
  }
  std::string s(url + 7);
  if (s.size() >= 3 && s[0] == '/' && s[2] == '|') s = s.substr(1), s[1] = ':';
  *out = brUrlDecode(s);
  return true;
}

std::string brUrlDecode(std::string const &s) {
  std::string r;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size() &&
        std::isxdigit(static_cast<unsigned char>(s[i + 1])) && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      r += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

namespace {

// What tells two links to one document apart from links to two: the real path of a local file,
// however the link spelt it ("./", "..", symbolic links); the text of the URL otherwise.
brArray<char> LinkKey(char const *url) {
  std::string key = url;
  std::string local;
  if (brXVL3LocalPath(url, &local))
    if (char *real = ::realpath(local.c_str(), nullptr)) {
      key = real;
      std::free(real);
    }
  return brArray<char>(key.c_str(), static_cast<int>(key.size()) + 1);
}

// True when `g` is still one of the model's groups, found by its address: a group that went with
// a failed document or a subtree cannot be asked anything.
bool InModel(brModel const *m, brGroup const *g) {
  for (brGroup *x = g && m ? m->TopGrp() : nullptr; x; x = x->NextGrp())
    if (x == g) return true;
  return false;
}

// True when `a` is `g` or lies above it, so that hanging `a` under `g` would close a ring.
bool IsAtOrAbove(brGroup const *a, brGroup *g) {
  std::vector<brGroup *> todo{g}, seen;
  while (!todo.empty()) {
    brGroup *x = todo.back();
    todo.pop_back();
    if (x == a) return true;
    if (std::find(seen.begin(), seen.end(), x) != seen.end()) continue;
    seen.push_back(x);
    for (brGroup *p = x->TopPrGrp(); p; p = x->NextPrGrp(p)) todo.push_back(p);
  }
  return false;
}

// Stops the XML library when the program ends, if a read started it.
struct XmlLibrary {
  bool started = false;
  ~XmlLibrary() {
    if (started) XMLPlatformUtils::Terminate();
  }
};
XmlLibrary gXml;

}  // namespace

bool brXVL3StartXml() {
  if (gXml.started) return true;
  try {
    XMLPlatformUtils::Initialize();
    gXml.started = true;
  } catch (...) {
  }
  return gXml.started;
}

// ---- input stream -------------------------------------------------------------------------------

brXVL3InStream::brXVL3InStream(brFileXVL3SaxRead *ctx) : m_ctx(ctx), m_src(nullptr) {
  m_path[0] = 0;
}

brXVL3InStream::~brXVL3InStream() { delete m_src; }

int brXVL3InStream::Open(char const *path) {
  delete m_src;
  m_src = nullptr;
  if (!path || std::strlen(path) >= static_cast<size_t>(brXVL3PathMax))
    throw brErrFileNoOpen(kSrc, 600);
  std::strcpy(m_path, path);
  // Documents are local files or "file:" URLs; no other URL is opened.
  std::string local;
  if (!brXVL3LocalPath(path, &local)) throw brErrFileNoOpen(kSrc, 605);
  int probe = xvlFrontProbe(local.c_str());
  if (probe < 0) throw brErrFileNoOpen(kSrc, 610);
  if (probe == 1) {
    m_src = new PackedSource(local);
    packed = 1;
    return 0;
  }
  std::FILE *f = std::fopen(local.c_str(), "rb");
  if (!f) throw brErrFileNoOpen(kSrc, 620);
  m_src = new FileSource(f);
  packed = 0;
  return 1;
}

void brXVL3InStream::OpenMemory(void const *bytes, long n) {
  delete m_src;
  m_src = new MemSource(bytes, n);
  packed = 0;
}

bool brXVL3InStream::OpenPacked() { return m_src && m_src->OpenLate(); }

bool brXVL3InStream::ClosePacked() {
  if (!packed || !m_src) return false;
  delete m_src;
  m_src = nullptr;
  return true;
}

int brXVL3InStream::ReadBytes(unsigned char *buf, long n, long *got) {
  *got = 0;
  if (!m_src || n <= 0) return 1;
  long r = m_src->Read(buf, n);
  if (r < 0) return -1;
  *got = r;
  return 1;
}

int brXVL3FillChunk(brXVL3InStream *stream, unsigned char *buf, long *size, int cont) {
  brXVL3InStream::Carry *c = &stream->carry;
  long S = *size;
  if (S > static_cast<long>(c->buf.size())) {
    try {
      c->buf.resize(static_cast<size_t>(S));
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(kSrc, 700);
    }
  }
  long n = 0;
  if (!cont) {
    if (!stream->first) return 0;
    c->len = 0;
    stream->first = 0;
    if (stream->packed && !stream->OpenPacked()) return -1;
    long got = 0;
    if (stream->ReadBytes(buf, S, &got) < 0) return -1;
    n = got;
  } else {
    long L = c->len;
    if (L > 0) std::memcpy(buf, c->buf.data(), static_cast<size_t>(L));
    c->len = 0;
    long got = 0;
    if (stream->ReadBytes(buf + L, S - L, &got) < 0) return -1;
    n = L + got;
  }
  if (n < S) {
    *size = n;
    return 0;
  }
  // Keep an attribute value whose "=" and opening quote lie after the last ">" for the next piece.
  long cut = -1;
  for (long q = S - 1; q >= 0; q--) {
    if (buf[q] == '>') break;
    if (buf[q] == '"') {
      if (q == 0)
        cut = 0;
      else if (buf[q - 1] == '=')
        cut = q - 1;
      break;
    }
  }
  if (cut >= 0) {
    std::memcpy(c->buf.data(), buf + cut, static_cast<size_t>(S - cut));
    c->len = S - cut;
    *size = cut;
  }
  return *size == 0 ? 1 : 0;
}

namespace {

// The parser's byte stream over the refill function. An answer 1 grows the piece and asks
// again, so the parser never stalls; a failing source ends the stream and fails the read.
class ChunkStream : public BinInputStream {
public:
  explicit ChunkStream(brXVL3InStream *in) : m_in(in), m_chunk(kChunk) {
    in->carry.buf.assign(kChunk, 0);
    in->carry.len = 0;
  }
  XMLFilePos curPos() const override { return m_pos; }
  const XMLCh *getContentType() const override { return nullptr; }
  XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) override {
    if (m_have == m_used) {
      if (m_end) return 0;
      long size = static_cast<long>(m_chunk.size());
      int r = brXVL3FillChunk(m_in, m_chunk.data(), &size, m_started);
      m_started = 1;
      while (r == 1) {
        m_chunk.resize(m_chunk.size() * 2);
        size = static_cast<long>(m_chunk.size());
        r = brXVL3FillChunk(m_in, m_chunk.data(), &size, 1);
      }
      if (r < 0) {
        m_in->failed = 1;
        m_end = true;
        return 0;
      }
      if (size == 0) {
        m_end = true;
        return 0;
      }
      m_have = static_cast<size_t>(size);
      m_used = 0;
    }
    size_t k = m_have - m_used < maxToRead ? m_have - m_used : maxToRead;
    std::memcpy(toFill, m_chunk.data() + m_used, k);
    m_used += k;
    m_pos += k;
    return k;
  }
private:
  brXVL3InStream *m_in;
  std::vector<unsigned char> m_chunk;
  size_t m_have = 0, m_used = 0;
  XMLFilePos m_pos = 0;
  int m_started = 0;
  bool m_end = false;
};

class ChunkSource : public InputSource {
public:
  explicit ChunkSource(brXVL3InStream *in) : m_in(in) {}
  BinInputStream *makeStream() const override { return new ChunkStream(m_in); }

private:
  brXVL3InStream *m_in;
};

// The SAX handler object: element stack, dispatch, joined character data; also the entity
// resolver, which answers every external id with an empty source.
class brSaxHandler : public HandlerBase {
public:
  explicit brSaxHandler(brFileXVL3SaxRead *ctx) : m_ctx(ctx) {}
  ~brSaxHandler() override { DropGenerics(); }

  InputSource *resolveEntity(const XMLCh *const, const XMLCh *const) override {
    static XMLByte const none[1] = {0};
    return new MemBufInputSource(none, 0, "", false);
  }

  void startDocument() override {
    DropGenerics();
    m_depth = m_inRoot = m_shellDepth = 0;
    m_text.clear();
    m_parted = false;
    m_partAt = kPartText;
    m_ctx->SetLiveStack(&m_stack);
  }
  void endDocument() override { m_ctx->SetLiveStack(nullptr); }

  void startElement(const XMLCh *const name, AttributeList &attrs) override {
    Flush();
    brXCh const *n = reinterpret_cast<brXCh const *>(name);
    int d = m_depth++;
    if (d == 0 && brFileXVL3Impl::CompareName(n, "XVL3") == 0) {
      m_inRoot = 1;
    } else if (m_depth > 1 && brFileXVL3Impl::CompareName(n, "Shell") == 0) {
      m_shellDepth++;
      if (m_ctx->SkipMode() == 0x200 && m_stack.Size() > 0 &&
          m_stack[m_stack.Size() - 1]->ElemType() == SAX_GROUP)
        static_cast<brSaxElemGroup *>(m_stack[m_stack.Size() - 1])->MarkSkipped();
    }
    if (!m_inRoot) {
      Push(new brSaxElemGeneric(n, m_ctx), attrs, true);
      return;
    }
    if (Skipping()) return;
    brSaxElemBase *h = m_ctx->FindHandler(n);
    Push(h ? h : new brSaxElemGeneric(n, m_ctx), attrs, !h);
  }

  void endElement(const XMLCh *const name) override {
    Flush();
    brXCh const *n = reinterpret_cast<brXCh const *>(name);
    if (m_inRoot ? !Skipping() : m_stack.Size() > 0) {
      brSaxElemBase *h = m_stack.Remove(-1);
      std::unique_ptr<brSaxElemBase> own(h->ElemType() == SAX_GENERIC ? h : nullptr);
      if (h->ElemType() == SAX_XVL3 && m_inRoot) m_ctx->NotifyRootEnd(h);
      h->End(m_stack);
      h->ReleaseAttrs();
    }
    if (m_depth > 1 && brFileXVL3Impl::CompareName(n, "Shell") == 0) {
      if (m_shellDepth > 0) m_shellDepth--;
    } else if (m_depth == 1 && brFileXVL3Impl::CompareName(n, "XVL3") == 0) {
      m_inRoot = 0;
    }
    m_depth--;
  }

  void characters(const XMLCh *const chars, const XMLSize_t length) override {
    if (m_stack.Size() == 0 || (m_inRoot && Skipping())) return;
    m_text.append(reinterpret_cast<brXCh const *>(chars), length);
    // A long run is offered to its handler as it grows, so that a shell's points need not be
    // held twice. What the handler leaves is offered again once the run has doubled, so the
    // run's text is looked at a bounded number of times whatever the handler takes.
    if (m_text.size() >= m_partAt && m_text.size() < static_cast<std::size_t>(INT_MAX)) {
      brSaxElemBase *top = m_stack[m_stack.Size() - 1];
      int used = top->CharsPart(m_stack, m_text.data(), static_cast<int>(m_text.size()));
      if (used > 0) {
        m_text.erase(0, static_cast<std::size_t>(used));
        m_parted = true;
      }
      m_partAt = std::max(kPartText, 2 * m_text.size());
    }
  }

  void warning(const SAXParseException &) override {}
  void error(const SAXParseException &) override {}
  // The first XML error of the read is noted with its line.
  void fatalError(const SAXParseException &e) override {
    if (*brFileLastProblem()) return;
    char *what = XMLString::transcode(e.getMessage());
    std::string note = "XML error at line " + std::to_string(e.getLineNumber());
    if (what && *what) note += std::string(": ") + what;
    XMLString::release(&what);
    brFileNoteProblem(note.c_str());
  }

private:
  bool Skipping() const { return m_ctx->SkipMode() != 0 && m_shellDepth > 0; }

  void Push(brSaxElemBase *h, AttributeList &attrs, bool generic) {
    std::unique_ptr<brSaxElemBase> own(generic ? h : nullptr);
    h->ResetAttrs();
    h->Start(m_stack, attrs);
    if (h->ElemType() == SAX_XVL3 && m_inRoot) m_ctx->NotifyRootStart(h);
    m_stack.Insert(h, -1);
    own.release();
  }

public:
  // One element's character data reaches its handler in one call, however the parser split it.
  void Flush() {
    if (m_text.empty() && !m_parted) return;
    m_parted = false;
    m_partAt = kPartText;
    if (m_stack.Size() > 0) {
      brSaxElemBase *top = m_stack[m_stack.Size() - 1];
      top->Chars(m_stack, m_text.c_str(), static_cast<int>(m_text.size()));
    }
    // The text of a large element (a shell's points) is not kept for the rest of the read.
    if (m_text.capacity() > kKeptText)
      std::u16string().swap(m_text);
    else
      m_text.clear();
  }

private:
  // Generic handlers left on the stack when a parse stops belong to no one else.
  void DropGenerics() {
    for (int i = m_stack.Size() - 1; i >= 0; i--)
      if (m_stack[i]->ElemType() == SAX_GENERIC) delete m_stack[i];
    m_stack.Clear();
  }

  brFileXVL3SaxRead *m_ctx;
  brSaxStack m_stack;
  int m_depth = 0, m_inRoot = 0, m_shellDepth = 0;
  static constexpr std::size_t kKeptText = 1 << 16;  // characters
  static constexpr std::size_t kPartText = 1 << 16;  // a run offered in parts from this length on
  std::u16string m_text;
  std::size_t m_partAt = kPartText;  // the run's length at which it is offered next
  bool m_parted = false;             // the handler has taken the run's front
};

// The parser that keeps comments: inside the root or an unknown element they go to the DOM
// document with the element's markup; anywhere else they are dropped.
class brSaxParser : public SAXParser {
public:
  brSaxParser(brSaxReadCtx *ctx, brSaxHandler *h) : m_ctx(ctx), m_handler(h) {}
  void docComment(const XMLCh *const comment) override {
    SAXParser::docComment(comment);
    m_handler->Flush();  // text before the comment comes first
    DOMDocument *doc = m_ctx->DomDocument();
    brSaxStack *st = m_ctx->LiveStack();
    if (!doc || !st || st->Size() == 0) return;
    brSaxElemBase *top = (*st)[st->Size() - 1];
    if (top->ElemType() != SAX_XVL3 && top->ElemType() != SAX_GENERIC) return;
    if (DOMElement *e = top->DomElem()) e->appendChild(doc->createComment(comment));
  }

  // Internal general entities are noted as they are declared; at the end of the internal
  // subset a document whose entities expand to more than kEntityChars fails.
  void entityDecl(const DTDEntityDecl &decl, const bool isPEDecl, const bool isIgnored) override {
    SAXParser::entityDecl(decl, isPEDecl, isIgnored);
    if (isPEDecl || isIgnored || decl.isExternal() || !decl.getName()) return;
    std::u16string name(reinterpret_cast<char16_t const *>(decl.getName()));
    if (m_values.count(name)) return;  // the first declaration binds
    char16_t const *v = reinterpret_cast<char16_t const *>(decl.getValue());
    m_values[name] = v ? std::u16string(v, decl.getValueLen()) : std::u16string();
    m_order.push_back(name);
  }
  void endIntSubset() override {
    SAXParser::endIntSubset();
    std::map<std::u16string, std::size_t> size;
    for (auto const &name : m_order)
      if (Expanded(name, size, 0) > kEntityChars) throw SAXException("entity expands too far");
  }

private:
  // The full length of entity name (capped just above kEntityChars); a reference to no known
  // entity counts as written, one back into itself as nothing (the scanner refuses its use),
  // and references nested deeper than any document needs count as too long.
  std::size_t Expanded(std::u16string const &name, std::map<std::u16string, std::size_t> &size, int depth) {
    auto known = size.find(name);
    if (known != size.end()) return known->second;
    if (depth > 64) return kEntityChars + 1;
    size[name] = 0;
    std::u16string const &v = m_values[name];
    std::size_t n = 0;
    for (std::size_t i = 0; i < v.size() && n <= kEntityChars;) {
      std::size_t end = v[i] == u'&' ? v.find(u';', i) : std::u16string::npos;
      if (end == std::u16string::npos) {
        n++;
        i++;
        continue;
      }
      std::u16string ref = v.substr(i + 1, end - i - 1);
      n += m_values.count(ref) ? Expanded(ref, size, depth + 1) : end - i + 1;
      i = end + 1;
    }
    return size[name] = std::min(n, kEntityChars + 1);
  }

  brSaxReadCtx *m_ctx;
  brSaxHandler *m_handler;
  std::map<std::u16string, std::u16string> m_values;
  std::vector<std::u16string> m_order;  // in the order of declaration
};

}  // namespace

// ---- context ----------------------------------------------------------------------------------

brFileXVL3SaxRead::brFileXVL3SaxRead(brArray<int> *userNums, brArray<brArray<char>> *userTexts)
    : m_oldMax{} {
  m_renameKeys = userNums;
  m_renameNames = userTexts;
  if (userNums) userNums->Clear();
  if (userTexts) userTexts->Clear();
  for (auto &c : m_registry) c = nullptr;
  auto release = [this] {
    for (auto &c : m_registry) {
      delete c;
      c = nullptr;
    }
  };
  try {
    brSaxRegisterBuiltins(this);
  } catch (std::bad_alloc const &) {
    // A context that cannot have its handlers is a read out of memory, as in the parse.
    release();
    throw brErrNoMemory(kSrc, 461);
  } catch (...) {
    release();
    throw;
  }
}

brFileXVL3SaxRead::~brFileXVL3SaxRead() {
  for (auto &c : m_registry) {
    delete c;
    c = nullptr;
  }
}

void brFileXVL3SaxRead::AddHandler(brSaxElemBase *h) {
  if (!h) return;
  h->SetCtx(this);
  int c = brSaxElemBase::HashName(h->Name(), 127);
  for (int probe = 0; probe < 127; probe++, c = (c + 1) % 127) {
    brSaxElemBase *o = m_registry[c];
    if (!o) {
      try {
        m_handlers.Insert(h, -1);
      } catch (...) {
        delete h;  // not yet the context's: nothing else would free it
        throw;
      }
      m_registry[c] = h;
      if (h->IsProp()) m_props.Insert(h, -1);
      return;
    }
    if (CompareWide(o->Name(), h->Name()) == 0) {
      for (int i = 0; i < m_handlers.Size(); i++)
        if (m_handlers[i] == o) m_handlers[i] = h;
      m_registry[c] = h;
      int at = -1;
      for (int i = 0; i < m_props.Size(); i++)
        if (m_props[i] == o) at = i;
      if (at >= 0) {
        if (h->IsProp())
          m_props[at] = h;
        else
          m_props.Remove(at);
      } else if (h->IsProp()) {
        m_props.Insert(h, -1);
      }
      delete o;
      return;
    }
  }
  delete h;
  throw brErrOverflow(kSrc, 300);
}

brSaxElemBase *brFileXVL3SaxRead::FindHandler(brXCh const *name) const {
  int c = brSaxElemBase::HashName(name, 127);
  for (int probe = 0; probe < 127; probe++, c = (c + 1) % 127) {
    brSaxElemBase *o = m_registry[c];
    if (!o) return nullptr;
    if (CompareWide(o->Name(), name) == 0) return o;
  }
  throw brErrOverflow(kSrc, 320);
}

void brFileXVL3SaxRead::NotifyRootStart(brSaxElemBase *root) {
  for (int i = 0; i < m_handlers.Size(); i++) m_handlers[i]->RootStart(root);
}

void brFileXVL3SaxRead::NotifyRootEnd(brSaxElemBase *root) {
  for (int i = m_handlers.Size() - 1; i >= 0; i--) m_handlers[i]->RootEnd(root);
}

void brFileXVL3SaxRead::ScaleNewElems(double s, int firstGrp, int firstShl) {
  brFileBase::ScaleNewElems(s, firstGrp, firstShl);
}

void brFileXVL3SaxRead::DeleteNewElems(int firstGrp, int firstShl, int firstLyr) {
  brFileBase::DeleteNewElems(firstGrp, firstShl, firstLyr);
}

int brFileXVL3SaxRead::ResolveBinaries(brSaxElemBase *root) {
  for (int i = 0; i < m_props.Size(); i++) static_cast<brSaxElemProp *>(m_props[i])->ResolveBinaries(root);
  return m_props.Size();
}

int brFileXVL3SaxRead::NeedsProcessInfo(brModel *m, int oldMaxLyr) const {
  if (!m) return 0;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) {
    if (l->ElID() <= oldMaxLyr || l->PrLyr()) continue;
    return l->FindAttr("Y*_TopLayer") || l->FindAttr("Y*_TopProcess") ? 0 : 1;
  }
  return 0;
}

// ---- the read ---------------------------------------------------------------------------------

void brFileXVL3SaxRead::Prepare(brModel *target, char const *path, int flags,
                                brArray<brShell *> *shells) {
  m_target = target;
  std::strncpy(m_docPath, path ? path : "", brXVL3PathMax - 1);
  m_docPath[brXVL3PathMax - 1] = 0;
  m_ctrl = flags & 0x3;
  m_attrMode = flags & 0xC;
  m_tess = flags & 0x30;
  m_merge = flags & 0xC0;
  m_skip = flags & 0x300;
  m_shells = shells;
  m_result = nullptr;
  m_content[0] = m_content[1] = 0;
  m_live = nullptr;
  if (m_ctrl == 2 && target && target->MdlType() == 1) throw brErrInvModel(kSrc, 420);
}

brModel *brFileXVL3SaxRead::RunParse(brXVL3InStream &in, int answer, int *outPlain,
                                     int *outPrecision, int *outFlags) {
  if (!brXVL3StartXml()) throw brErrFileNoRead(kSrc, 440);
  // A model that a root element finished before the read failed is no result: it goes.
  auto dropResult = [this]() {
    if (m_result && m_result != m_target && brCurWorld && brCurWorld->EulerCell.InUse)
      brCurWorld->EulerCell.InUse->DelMdl(m_result, nullptr);
    m_result = nullptr;
  };
  bool failed = false;
  try {
    SecurityManager sm;
    sm.setEntityExpansionLimit(kEntityLimit);
    brSaxHandler handler(this);
    brSaxParser parser(this, &handler);
    parser.setValidationScheme(SAXParser::Val_Auto);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&sm);
    parser.setDocumentHandler(&handler);
    parser.setErrorHandler(&handler);
    parser.setEntityResolver(&handler);
    parser.setDTDHandler(&handler);  // also lets the parser see the entity declarations
    ChunkSource src(&in);
    src.setSystemId(reinterpret_cast<XMLCh const *>(u"xvl3"));
    in.first = 1;
    in.failed = 0;
    try {
      parser.parse(src);
    } catch (XMLException const &) {
      dropResult();
    } catch (SAXException const &) {
      dropResult();
    } catch (...) {
      // A root element inside the document may have finished a model of its own before the
      // failure.
      dropResult();
      throw;
    }
    failed = in.failed != 0;
  } catch (OutOfMemoryException const &) {
    throw brErrNoMemory(kSrc, 460);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 461);
  }
  m_live = nullptr;
  brModel *r = m_result;
  if (failed && r && r != m_target) {
    // The source failed after the root had ended (a bad checksum at the end): no result.
    dropResult();
    r = nullptr;
  }
  if (!r || failed) throw brErrFileNoRead(kSrc, 480);
  if (outPlain) *outPlain = answer;
  if (outPrecision) *outPrecision = PrecisionFlag();
  if (outFlags) *outFlags = m_content[0] | m_content[1];
  return r;
}

brModel *brFileXVL3SaxRead::ParseDocument(brModel *target, char const *path, int flags,
                                          brArray<brShell *> *shells, int *outPlain,
                                          int *outPrecision, int *outFlags) {
  Prepare(target, path, flags, shells);
  brXVL3InStream in(this);
  int answer = in.Open(path);
  return RunParse(in, answer, outPlain, outPrecision, outFlags);
}

brModel *brFileXVL3SaxRead::ParseMemory(brModel *target, void const *bytes, long n, int flags,
                                        brArray<brShell *> *shells, int *outFlags) {
  Prepare(target, "", flags, shells);
  brXVL3InStream in(this);
  in.OpenMemory(bytes, n);
  return RunParse(in, 1, nullptr, nullptr, outFlags);
}

brModel *brFileXVL3SaxRead::Read(brModel *target, brGroup *targetGroup, char const *path,
                                 int flags, brArray<brShell *> *shells, int *outPlain,
                                 int *outPrecision, int *outFlags) {
  if (!path) throw brErrFileNoOpen(kSrc, 500);
  // Storage the path's forms (URL, local path) cannot get fails the read as the parse's does.
  try {
    return ReadFrom(target, targetGroup, path, nullptr, 0, flags, shells, outPlain, outPrecision,
                    outFlags);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 461);
  }
}

brModel *brFileXVL3SaxRead::ReadMemory(brModel *target, brGroup *targetGroup, void const *bytes,
                                       long n, int flags, brArray<brShell *> *shells,
                                       int *outFlags) {
  try {
    return ReadFrom(target, targetGroup, nullptr, bytes, n, flags, shells, nullptr, nullptr,
                    outFlags);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 461);
  }
}

brModel *brFileXVL3SaxRead::ReadFrom(brModel *target, brGroup *targetGroup, char const *path,
                                     void const *bytes, long nBytes, int flags,
                                     brArray<brShell *> *shells, int *outPlain,
                                     int *outPrecision, int *outFlags) {
  m_baseURL[0] = m_fileURL[0] = 0;
  m_pendGroups.Clear();
  m_pendURLs.Clear();
  m_triedGroups.Clear();
  m_triedURLs.Clear();
  m_skipped.Clear();
  for (int &x : m_oldMax) x = 0;
  char url[brXVL3PathMax];
  if (path && !brFileXVL3Impl::PathToURL(path, url)) throw brErrFileNoOpen(kSrc, 500);
  bool merge = (flags & 0xC0) == 0x40;
  if (merge && path) {
    std::strcpy(m_baseURL, url);
    std::strcpy(m_fileURL, url);
  }
  bool dropSkipped = (flags & 0x300) == 0x200;
  int groupMerge = 0;
  bool assembly = false;
  if (target) {
    m_oldMax[0] = target->MaxLyrID();
    m_oldMax[1] = target->MaxGrpID();
    m_oldMax[2] = target->MaxShlID();
    m_oldMax[3] = target->MaxFcID();
    m_oldMax[4] = target->MaxEdID();
    m_oldMax[5] = target->MaxVxID();
    assembly = true;
    groupMerge = flags & 0xC00;
  }
  brEuler *eu = brCurWorld->EulerCell.InUse;
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  brModel *result = path ? ParseDocument(target, url, flags, shells, outPlain, outPrecision, outFlags)
                         : ParseMemory(target, bytes, nBytes, flags, shells, outFlags);
  // A new model that fails after its parse goes with the failure: nobody else holds it.
  struct DropNew {
    brModel *m;
    ~DropNew() {
      if (m && brCurWorld && brCurWorld->EulerCell.InUse) brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
    }
  } dropNew{target ? nullptr : result};
  bool ownHst = !target && (flags & 0x3) != 2;
  if (ownHst && result->LcHst()) eu->DelLcHst(result);
  int attached = 0;
  if (merge) {
    // The document read first is tried too: a link back to it stays empty, as its groups hold
    // the link.
    if (path) {
      m_triedURLs.Insert(LinkKey(url), -1);
      m_triedGroups.Insert(nullptr, -1);
    }
    while (m_pendGroups.Size() > 0) {
      int keep = m_pendGroups.Size() - 1;
      brGroup *g = m_pendGroups.Remove(-1);
      brArray<char> n = m_pendURLs.Remove(-1);
      // A link whose group has gone has nowhere to put its document.
      if (!InModel(result, g)) continue;
      brArray<char> key = LinkKey(n.Data());
      int found = -1;
      for (int i = 0; i < m_triedURLs.Size(); i++)
        if (std::strcmp(m_triedURLs[i].Data(), key.Data()) == 0) {
          found = i;
          break;
        }
      if (found >= 0) {
        if (InModel(result, m_triedGroups[found]) && !IsAtOrAbove(m_triedGroups[found], g)) {
          brModel *prev = eu->SetCurMdl(result);
          hst->OpenHst(result, 0, 0);
          eu->ADDGRP(g, m_triedGroups[found], nullptr);
          hst->CloseHst(result, nullptr);
          attached++;
          eu->SetCurMdl(prev);
        }
        continue;
      }
      m_linkTarget = g;
      m_firstGroup = nullptr;
      std::strncpy(m_fileURL, n.Data(), brXVL3PathMax - 1);
      m_fileURL[brXVL3PathMax - 1] = 0;
      brArray<brShell *> local;
      int content = 0;
      try {
        ParseDocument(result, n.Data(), flags, &local, nullptr, nullptr, &content);
        if (outFlags) *outFlags |= content;
        assembly = true;
      } catch (brError const &) {
        m_firstGroup = nullptr;
      }
      if (m_firstGroup) {
        attached++;
        if (shells)
          for (int i = 0; i < local.Size(); i++) shells->Insert(local[i], -1);
      } else {
        while (m_pendGroups.Size() > keep) {
          m_pendGroups.Remove(-1);
          m_pendURLs.Remove(-1);
        }
        if (brSaxElemBase *root = FindHandler(u"XVL3"))
          static_cast<brSaxElemXVL3 *>(root)->Cancel();
      }
      m_triedGroups.Insert(m_firstGroup, -1);
      m_triedURLs.Insert(key, -1);
    }
    m_linkTarget = nullptr;
  }
  bool procInfo = NeedsProcessInfo(result, m_oldMax[0]) != 0;
  bool mergeGroups = groupMerge != 0 || targetGroup != nullptr;
  if (merge || assembly || dropSkipped || mergeGroups || procInfo) {
    brModel *prev = eu->SetCurMdl(result);
    try {
      hst->OpenHst(result, 0, 0);
      if (merge) {
        MergeLayers(result, m_oldMax[0]);
        DissolveLinkGroups();
      }
      if (dropSkipped) DropSkippedGroups(result);
      if (mergeGroups) MergeTopGroups(result, groupMerge, targetGroup, m_oldMax[1], m_oldMax[2]);
      if (procInfo) ConvertProcessInfo(result, m_oldMax[0]);
      if (assembly) RegisterNewIds(result, m_oldMax);
      hst->CloseHst(result, nullptr);
      if (result->LcHst()) hst->MergeHst(result, attached + 1);
    } catch (...) {
      try {
        hst->CloseHst(result, nullptr);
      } catch (brError const &) {
      }
      eu->SetCurMdl(prev);
      throw;
    }
    eu->SetCurMdl(prev);
  }
  if (ownHst && !result->LcHst()) eu->NewLcHst(result);
  m_pendGroups.Clear();
  m_pendURLs.Clear();
  m_triedGroups.Clear();
  m_triedURLs.Clear();
  dropNew.m = nullptr;
  return result;
}

// ---- model assembly ----------------------------------------------------------------------------

namespace {

brEuler *Eu() { return brCurWorld->EulerCell.InUse; }
brGrpOp *Grp() { return brCurWorld->GrpOpCell.InUse; }

// Attributes a group passes on when it goes: "+" or "*" as the second character of the name.
brArray<brPtr<brAtData>> Inheritable(brElem *e) {
  brArray<brPtr<brAtData>> all = e->AllAttr(), out;
  for (int i = 0; i < all.Size(); i++) {
    char const *n = all[i] ? all[i]->AtName() : nullptr;
    if (n && n[0] && (n[1] == '+' || n[1] == '*')) out.Insert(all[i], -1);
  }
  return out;
}

void GiveMissing(brElem *e, brArray<brPtr<brAtData>> const &attrs) {
  for (int i = 0; i < attrs.Size(); i++)
    if (!e->FindAttr(attrs[i]->AtName())) e->SetAttr(attrs[i], 0);
}

std::string UserID(brElem *e, bool *has) {
  char const *u = brPropOp::Cur()->GetUserID(e);
  if (has) *has = u != nullptr;
  return u ? std::string(u) : std::string();
}

}  // namespace

void brFileXVL3SaxRead::MergeLayers(brModel *m, int oldMaxLyr) {
  std::vector<brLayer *> fresh;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    if (l->ElID() > oldMaxLyr) fresh.push_back(l);
  for (size_t i = 0; i < fresh.size(); i++) {
    if (!fresh[i]) continue;
    bool has = false;
    std::string id = UserID(fresh[i], &has);
    if (!has) continue;
    brLayer *t = fresh[i];
    std::vector<brLayer *> merge;
    for (size_t j = i + 1; j < fresh.size(); j++) {
      if (!fresh[j]) continue;
      bool h2 = false;
      if (UserID(fresh[j], &h2) != id || !h2) continue;
      if (fresh[j]->ElID() < t->ElID()) {
        merge.push_back(t);
        t = fresh[j];
      } else {
        merge.push_back(fresh[j]);
      }
      fresh[j] = nullptr;
    }
    // A member the surviving layer refuses stays released from its old layer.
    auto moveAll = [t](brLayer *x, auto const &members, auto rel, auto add) {
      for (int k = 0; k < members.Size(); k++) {
        (Eu()->*rel)(x, members[k]);
        try {
          (Eu()->*add)(t, members[k], nullptr);
        } catch (brError const &) {
        }
      }
    };
    for (brLayer *x : merge) {
      moveAll(x, x->AllLyrGrp(), &brEuler::RELLGRP, &brEuler::ADDLGRP);
      moveAll(x, x->AllLyrShl(), &brEuler::RELLSHL, &brEuler::ADDLSHL);
      while (brLayer *c = x->TopChLyr()) {
        Eu()->RELLYR(x, c);
        Eu()->ADDLYR(t, c, nullptr);
      }
      if (brLayer *p = x->PrLyr()) Eu()->RELLYR(p, x);
      Eu()->DELLYR(x);
    }
    fresh[i] = nullptr;
  }
}

void brFileXVL3SaxRead::DissolveLinkGroups() {
  brModel *m = brCurWorld->CurMdl();
  if (!m) return;
  brPropOp *op = brPropOp::Cur();
  for (int gi = 0; gi < m_triedGroups.Size(); gi++) {
    brGroup *g = m_triedGroups[gi];
    // Groups of earlier steps may have gone with a subtree: work only on those still there,
    // found by address among the model's groups (a group gone cannot be asked its id).
    if (!InModel(m, g)) continue;
    int gid = g->ElID();
    brArray<brShell *> own = g->AllShl();
    for (int i = 0; i < own.Size(); i++) Eu()->KillShl(own[i]);
    brMatrix b = g->MatCP() ? *g->MatCP() : brMatrix();
    brArray<brGroup *> parents = g->AllPrGrp(), children = g->AllChGrp();
    std::vector<std::string> axisIds;
    std::vector<bool> axisHas;
    for (int i = 0; i < children.Size(); i++)
      if (op->GetAxsDrw(children[i])) {
        bool h = false;
        axisIds.push_back(UserID(children[i], &h));
        axisHas.push_back(h);
      }
    std::vector<int> pids;
    for (int i = 0; i < parents.Size(); i++) pids.push_back(parents[i]->ElID());
    for (int pid : pids) {
      brGroup *p = m->FindGrp(pid);
      if (!p) continue;
      brArray<brGroup *> sib = p->AllChGrp();
      std::vector<int> sids;
      for (int i = 0; i < sib.Size(); i++) sids.push_back(sib[i]->ElID());
      for (int sid : sids) {
        brGroup *s = m->FindGrp(sid);
        if (!s || s == g || !op->GetAxsDrw(s)) continue;
        bool h = false;
        std::string sidText = UserID(s, &h);
        if (!h) continue;
        for (size_t k = 0; k < axisIds.size(); k++)
          if (axisHas[k] && axisIds[k] == sidText) {
            Grp()->DelGrp(s, 1);
            break;
          }
      }
    }
    if (m->FindGrp(gid) != g) continue;
    brArray<brPtr<brAtData>> kept = Inheritable(g);
    std::vector<brGroup *> ps;
    for (int pid : pids)
      if (brGroup *p = m->FindGrp(pid)) ps.push_back(p);
    for (brGroup *p : ps) {
      GiveMissing(p, kept);
      brMatrix mm = p->MatPC() ? *p->MatPC() : brMatrix();
      mm = mm * b;
      if (p->MatCP()) mm = mm * *p->MatCP();
      Eu()->TRSGRP(p, mm);
      Eu()->RELGRP(p, g);
    }
    brArray<brGroup *> ch = g->AllChGrp();
    for (int i = 0; i < ch.Size(); i++) Eu()->RELGRP(g, ch[i]);
    for (brGroup *p : ps)
      for (int i = 0; i < ch.Size(); i++) Eu()->ADDGRP(p, ch[i], nullptr);
    Eu()->DELGRP(g);
    for (int k = gi + 1; k < m_triedGroups.Size(); k++)
      if (m_triedGroups[k] == g) m_triedGroups[k] = nullptr;
  }
}

void brFileXVL3SaxRead::DropSkippedGroups(brModel *m) {
  brArray<int> &marked = SkippedGroups();
  brArray<brGroup *> all = m->AllGrp();
  for (int i = 0; i < all.Size(); i++) {
    brGroup *g = all[i];
    if (m->FindGrp(g->ElID()) != g) continue;
    int at = -1;
    for (int k = 0; k < marked.Size() && at < 0; k++)
      if (marked[k] == g->ElID()) at = k;
    if (at < 0) continue;
    while (at >= 0) {
      marked.Remove(at);
      at = -1;
      for (int k = 0; k < marked.Size() && at < 0; k++)
        if (marked[k] == g->ElID()) at = k;
    }
    if (g->ChGrpNum() == 0) Grp()->DelGrp(g, 0);
  }
}

void brFileXVL3SaxRead::MergeTopGroups(brModel *m, int mode, brGroup *target, int oldMaxGrp,
                                       int oldMaxShl) {
  brPropOp *op = brPropOp::Cur();
  std::vector<brGroup *> tops;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->ElID() > oldMaxGrp && !g->TopPrGrp()) tops.push_back(g);
  if (tops.empty()) throw brErrFileNoRead(kSrc, 800);
  std::vector<std::vector<int>> match(tops.size());
  bool matching = true;
  if (target) {
    std::vector<brShell *> loose;
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      if (s->ElID() > oldMaxShl && !s->ShlGrp()) loose.push_back(s);
    if (mode == 0) {
      for (brGroup *g : tops) Eu()->ADDGRP(target, g, nullptr);
      for (brShell *s : loose) Eu()->ADDSHL(target, s, nullptr);
      return;
    }
    for (brShell *s : loose) Eu()->KillShl(s);
    for (size_t i = 1; i < tops.size(); i++) Grp()->DelGrp(tops[i], 1);
    tops.resize(1);
    match.resize(1);
    bool has = false;
    std::string tid = UserID(target, &has);
    if (!has) {
      bool h0 = false;
      std::string g0 = UserID(tops[0], &h0);
      op->SetUserID(target, h0 ? g0.c_str() : nullptr);
      match[0].push_back(target->ElID());
      matching = false;
    } else {
      op->SetUserID(tops[0], tid.c_str());
    }
  }
  if (matching) {
    for (size_t i = 0; i < tops.size(); i++) {
      bool has = false;
      std::string id = UserID(tops[i], &has);
      if (!has) continue;
      for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
        if (g->ElID() > oldMaxGrp) continue;
        char const *o = op->GetUserID(g);
        if (o && brAtIDBase::BaseCmp(id.c_str(), o) == 0) match[i].push_back(g->ElID());
      }
    }
  }
  if (mode == 0x800)
    for (auto const &ids : match)
      for (int id : ids) {
        brGroup *f = m->FindGrp(id);
        if (!f) continue;
        while (brGroup *c = f->TopChGrp()) {
          Eu()->RELGRP(f, c);
          if (!c->TopPrGrp()) Grp()->DelGrp(c, 1);
        }
        while (brShell *s = f->TopShl()) Eu()->KillShl(s);
      }
  for (size_t i = 0; i < tops.size(); i++) {
    brGroup *g = tops[i];
    brMatrix r = g->MatCP() ? *g->MatCP() : brMatrix();
    if (g->MatCP() && g->MatPC()) Eu()->TRSGRP(g, *g->MatPC());
    brArray<brGroup *> ch = g->AllChGrp();
    for (int k = 0; k < ch.Size(); k++) Eu()->TRSGRP(ch[k], r);
    brArray<brPtr<brAtData>> kept = Inheritable(g);
    for (int id : match[i]) {
      brGroup *f = m->FindGrp(id);
      if (!f) continue;
      GiveMissing(f, kept);
      for (int k = 0; k < ch.Size(); k++) Eu()->ADDGRP(f, ch[k], nullptr);
    }
  }
  for (size_t i = 0; i < tops.size(); i++)
    if (!match[i].empty()) Grp()->DelGrp(tops[i], 0);
}

void brFileXVL3SaxRead::ConvertProcessInfo(brModel *m, int oldMaxLyr) {
  brConvertLayerProcessInfo(m, oldMaxLyr);
}

void brFileXVL3SaxRead::RegisterNewIds(brModel *, int const oldMax[6]) {
  static int const kTypes[6] = {EL_LAYER, EL_GROUP, EL_SHELL, EL_FACE, EL_EDGE, EL_VERTEX};
  for (int i = 0; i < 6; i++)
    Grp()->FindGrpByID(kTypes[i], oldMax[i], m_renameKeys, m_renameNames);
}
