#pragma once

// Opening a web page in the desktop's browser.

#include <string>

namespace browser {

// Starts `opener` (the desktop's opener, xdg-open, unless told otherwise; looked up on PATH)
// with `url` as its one argument, without a shell. Waits up to half a second for the opener to
// report a failure. Returns false, with a reason in `error` when given, when `url` has no
// scheme, the opener cannot be started or it exits unsuccessfully within that time.
bool OpenUrl(const std::string& url, std::string* error, const std::string& opener = "xdg-open");

}  // namespace browser
