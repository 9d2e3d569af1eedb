#pragma once
#include <functional>
#include <string>

namespace tv {

// Application services: identity, quitting, links.
class Application {
 public:
  static const std::string& Identifier();
  static const std::string& Version();
  static void SetIdentity(std::string identifier, std::string version);
  // Asks the running engine to quit; the quit hooks run before the process ends.
  static void Quit();
  // Opens a link with the desktop's handler. Only http, https and mailto are opened, and never
  // through a shell; anything else is logged and refused. Returns whether it was handed on.
  static bool OpenURL(const std::string& url);
  // Tests replace the opener to see what would be opened.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
  static bool IsUrlAllowed(const std::string& url);
};

}  // namespace tv
