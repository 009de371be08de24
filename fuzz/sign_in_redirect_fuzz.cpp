// Reads the browser's request line that the identity-provider sign-in's
// loopback listener receives (GoogleSignIn::parseRedirect).
#include "account/GoogleSignIn.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const GoogleSignIn::Redirect redirect = GoogleSignIn::parseRedirect(line);
    return redirect.code.size() + redirect.state.size() + redirect.error.size() >= 0 ? 0 : 1;
}
