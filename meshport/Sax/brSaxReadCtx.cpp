// The working state of an XVL3 read that the element handlers share.
#include "brSaxReadCtx.h"

#include <cstring>

brSaxReadCtx::brSaxReadCtx() { m_baseURL[0] = m_fileURL[0] = m_docPath[0] = 0; }

brSaxReadCtx::~brSaxReadCtx() {}

void brSaxReadCtx::QueueLink(brGroup *g, char const *url) {
  m_pendGroups.Insert(g, -1);
  brArray<char> t(url, static_cast<int>(std::strlen(url)) + 1);
  m_pendURLs.Insert(t, -1);
  RaiseContent(0x40, 1);
}

