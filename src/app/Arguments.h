#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/AppOptions.h"

namespace tv {

// Where an option's value goes; its type is the value's kind: a flag (no value), a whole number
// (digits only), a text or a path (never empty).
using OptionTarget =
    std::variant<bool AppOptions::*, int AppOptions::*, std::string AppOptions::*, std::filesystem::path AppOptions::*>;

struct OptionRow {
  std::string_view Name = {};  // "--fly"
  std::string_view Alias = {};
  std::string_view Value = {};  // the value's name in the help ("N", "DIR"); empty for a flag
  std::string_view Help = {};   // may hold line breaks; later lines are indented under the first
  OptionTarget Target = {};
  int Max = 100'000'000;          // a number's largest value
  std::string_view Choices = {};  // a text's allowed values, "a|b|c"; empty for any
  // Runs once the whole command line is read and before anything starts: why the value cannot
  // be used, or "" when it can.
  std::string (*Check)(const AppOptions&) = nullptr;
  // A mode of its own: when the option is given, this runs instead of the game and its result is
  // the exit status.
  int (*Run)(const AppOptions&) = nullptr;
  // The value is the command line's last word, not the next one ("tervalis notify [OPTION]... JSON").
  bool ValueLast = false;
};

struct ParsedArguments {
  std::string Error;                    // why the command line was refused; empty when it was not
  std::vector<const OptionRow*> Given;  // in command-line order
};

// Reads args (without the program name) into out. Stops at the first fault.
ParsedArguments ParseArguments(std::span<const OptionRow> table, std::span<const char* const> args, AppOptions& out);

// The given options' checks, in command-line order: the first refusal, or "".
std::string CheckArguments(const ParsedArguments& parsed, const AppOptions& options);

// The first given option that is a mode of its own, or null.
const OptionRow* GivenMode(const ParsedArguments& parsed);

std::string Usage(std::span<const OptionRow> table);

}  // namespace tv
