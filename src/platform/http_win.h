#pragma once
// GET through WinHTTP, for the Network of Windows (network_win.cpp).
#include "platform/machine.h"

namespace zw {

// As Network::get, over HTTP and HTTPS alike.
HttpAnswer winhttp_get(const HttpRequest& request, double timeout_seconds);

}  // namespace zw
