// Blocking streams for files named by URL. Only local "file:" URLs are opened; every other scheme
// is refused, so nothing is ever fetched from a network.
#ifndef KAX_PLATFORM_URLMON_H
#define KAX_PLATFORM_URLMON_H

#include "kaxCom.h"

#define INET_E_INVALID_URL ((HRESULT)0x800C0002L)
#define INET_E_RESOURCE_NOT_FOUND ((HRESULT)0x800C0005L)
#define INET_E_DOWNLOAD_FAILURE ((HRESULT)0x800C0008L)
#define INET_E_UNKNOWN_PROTOCOL ((HRESULT)0x800C000DL)
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

// The largest file a URL stream opens.
#define KAX_URL_STREAM_LIMIT (256ull * 1024 * 1024)

struct IBindStatusCallback;
typedef IBindStatusCallback* LPBINDSTATUSCALLBACK;
typedef IUnknown* LPUNKNOWN;

// "file:///path", "file://localhost/path" or "file:/path", percent escapes decoded, backslashes taken as
// separators. Results: INET_E_UNKNOWN_PROTOCOL for any other scheme, INET_E_INVALID_URL for a damaged
// URL or another host, INET_E_RESOURCE_NOT_FOUND for a missing file,
// HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) for a file above KAX_URL_STREAM_LIMIT,
// INET_E_DOWNLOAD_FAILURE for one that cannot be read. The caller object and callback are not used.
HRESULT URLOpenBlockingStreamA(LPUNKNOWN pCaller, LPCSTR szURL, IStream** ppStream, DWORD dwReserved,
                               LPBINDSTATUSCALLBACK lpfnCB);

namespace kaxurl {
// Whether the text starts with a URL scheme (two or more scheme characters, the first a letter,
// then ':'); a drive letter is no scheme.
bool IsUrl(const char* text);
// The local path a file URL names, or false with the failure URLOpenBlockingStreamA would give.
bool FileUrlToPath(const char* url, std::string& path, HRESULT& failure);
} // namespace kaxurl

#endif
