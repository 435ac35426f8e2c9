#pragma once
// The organiser's web page: the "www" buttons of the competition and entries
// dialogs open the stored text with the desktop's handler. The text also
// arrives by import, so only an http or https address is ever opened: a text
// without a scheme ("www.klubb.se") gets "http://" in front, any other scheme
// (file:, mailto:, javascript: ...) is refused. Texts are Windows-1252.
#include <functional>
#include <string>
#include <string_view>

enum class WebPageCheck {
    Empty,    // nothing to open: blanks only
    Refused,  // not an http or https address
    Ok,
};

// The address to open for a typed or stored text (blanks around it are
// dropped); `url` is set only for Ok.
WebPageCheck WebPageAddress(std::string_view text, std::string& url);

// Opens the address of `text` through `open` (the Qt side's desktop
// handler). An empty text does nothing; a refused text, or one the handler
// could not open, beeps. True when it was opened.
using WebPageOpener = std::function<bool(const std::string& url)>;
bool OpenWebPage(std::string_view text, const WebPageOpener& open);
