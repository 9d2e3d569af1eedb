#pragma once
#include <string>
#include <string_view>

namespace tv {

// The links the menus hand to the system: web pages only over http or https, and the feedback
// mail built the way mail programs read it (RFC 6068).
namespace MenuLinks {

// Percent-encodes UTF-8 for a URI component: letters, digits and "-._~" stay, a space is
// "%20", every other byte is %XX.
std::string PercentEncode(std::string_view utf8);
// An absolute http:// or https:// address with a host (the scheme in any case).
bool IsWebLink(std::string_view url);
// Opens a web page; anything else is logged and ignored. `what` names the setting in the log.
bool OpenWebLink(const std::string& url, std::string_view what);
// "mailto:" + the recipients joined by "," + "?subject=" + S + "&body=" + B. Recipients come
// from a comma-separated setting; one that is not a plain address (name@domain without "?",
// "&", "#", spaces or control characters) is logged and left out. Empty when none is left.
std::string FeedbackMailLink(std::string_view recipients, std::string_view subject, std::string_view body);
// The store's page of this application: base + "/store/apps/details?id=" + identifier.
// Empty (logged) when the base is not a web address.
std::string StoreLink(std::string_view storeBase, std::string_view applicationId);

}  // namespace MenuLinks

}  // namespace tv
