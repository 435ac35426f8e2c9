#pragma once
// Opens an address that WebPageAddress (registers/web_page.h) let through
// with the desktop's handler (QDesktopServices). Checks again that Qt reads
// it as an http or https address with a host; false when it does not or the
// desktop could not open it.
#include <string>

bool OpenWebAddressQt(const std::string& ansiUrl);
