// The property block a control keeps in its persisted stream: a version word, the framework's own
// properties, then the control's own, in the order they are exchanged, each a length-counted value.
// Loading reads from any stream; a block that is cut or damaged fails the exchange without reading
// past its own bytes.
#ifndef KAX_PLATFORM_PROPEXCHANGE_H
#define KAX_PLATFORM_PROPEXCHANGE_H

#include "kaxCom.h"

#include <string>

namespace kaxcom {

class PropExchange {
public:
    // The longest string value a block may hold.
    static constexpr size_t kMaxString = 1u << 20;

    PropExchange(IStream* stream, bool loading) : stream_(stream), loading_(loading) {}

    bool IsLoading() const { return loading_; }
    // False once any exchange failed; later exchanges then change nothing.
    bool Ok() const { return ok_; }

    // The block's version ((major << 16) | minor). Loading sets version to the block's; a version
    // other than the default fails unless convert is true.
    bool ExchangeVersion(DWORD& version, DWORD defaultVersion, bool convert);
    // When loading fails, value becomes the default.
    bool Long(LONG& value, LONG defaultValue);
    bool String(std::string& value, const std::string& defaultValue);

private:
    bool ReadExact(void* data, ULONG size);
    bool WriteExact(const void* data, ULONG size);

    IStream* stream_;
    bool loading_;
    bool ok_ = true;
};

// The framework's own properties, exchanged before a control's: its extent.
struct ControlFrameworkProps {
    LONG extentX = 0;
    LONG extentY = 0;
    bool Exchange(PropExchange& px);
};

} // namespace kaxcom

#endif
