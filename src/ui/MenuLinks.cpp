/*
 * Turns settings text into links for the system. Web addresses must pass a scheme and host check
 * before they reach Application::OpenURL, and the mail and store links are put together from
 * percent-encoded pieces. The two builders log a warning and return an empty string when they have
 * nothing usable, so a caller tests for empty before opening. No state is kept between calls.
 */
#include "ui/MenuLinks.h"

#include <cctype>
#include <vector>

#include "platform/app/Application.h"
#include "platform/core/Log.h"

namespace tv {

namespace MenuLinks {

namespace {
// Takes an unsigned char because std::isalnum is undefined for negative values, which plain char
// can give for UTF-8 bytes.
bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// One "@" between a non-empty local part and domain, nothing that would end the address
// field of the link or start another one.
bool IsPlainAddress(std::string_view a) {
  const size_t at = a.find('@');
  // Turns away "name", "@b.com", "a@" and "a@b@c", in that order.
  if (at == std::string_view::npos || at == 0 || at + 1 == a.size() || a.find('@', at + 1) != std::string_view::npos)
    return false;
  for (unsigned char c : a)
    if (c < 0x20 || c == 0x7f || c == ' ' || c == '?' || c == '&' || c == '#' || c == ',') return false;
  return true;
}

// An address inside the link: "@" stays, the rest as any URI component.
std::string EncodeAddress(std::string_view a) {
  // Needs an "@" in the text, so IsPlainAddress has to pass first: at npos, at + 1 wraps to 0 and
  // the whole text would land on both sides.
  const size_t at = a.find('@');
  return PercentEncode(a.substr(0, at)) + "@" + PercentEncode(a.substr(at + 1));
}
}  // namespace

std::string PercentEncode(std::string_view utf8) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: byte 0xE9 splits into 14 and 9 and gives "%E9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsWebLink(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool OpenWebLink(const std::string& url, std::string_view what) {
  if (!IsWebLink(url)) {
    Log::Warning(std::string(what) + " is not an http or https address; not opened: \"" + url + "\"");
    return false;
  }
  return Application::OpenURL(url);
}

std::string FeedbackMailLink(std::string_view recipients, std::string_view subject, std::string_view body) {
  std::string to;
  size_t start = 0;
  while (start <= recipients.size()) {
    size_t comma = recipients.find(',', start);
    if (comma == std::string_view::npos) comma = recipients.size();
    const std::string_view one = Trim(recipients.substr(start, comma - start));
    if (!one.empty()) {
      if (IsPlainAddress(one))
        to += (to.empty() ? "" : ",") + EncodeAddress(one);
      else
        Log::Warning("Feedback recipient \"" + std::string(one) + "\" is not a plain mail address; left out");
    }
    start = comma + 1;
  }
  if (to.empty()) {
    Log::Warning("No feedback recipient is set; the feedback mail is not opened");
    return "";
  }
  return "mailto:" + to + "?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

std::string StoreLink(std::string_view storeBase, std::string_view applicationId) {
  if (!IsWebLink(storeBase)) {
    Log::Warning("The store address is not an http or https address; the store page is not opened: \"" +
                 std::string(storeBase) + "\"");
    return "";
  }
  return std::string(storeBase) + "/store/apps/details?id=" + PercentEncode(applicationId);
}

}  // namespace MenuLinks

}  // namespace tv
