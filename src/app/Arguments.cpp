/*
 * Turns the command line into an AppOptions by looking up each word in a table of option rows.
 * ParseArguments finds the row, and the type of its member pointer decides whether a value follows
 * and how Store converts it. The rows that were given are kept in order, and CheckArguments and
 * GivenMode walk that list afterwards. Refusals travel back as text, with an empty string meaning
 * success.
 */
#include "app/Arguments.h"

#include <algorithm>

namespace tv {

namespace {
// The empty-alias test keeps an empty argument from matching a row that has no alias. The result
// points into the table, so the table must outlive the ParsedArguments that collects it.
const OptionRow* FindRow(std::span<const OptionRow> table, std::string_view arg) {
  for (const OptionRow& row : table)
    if (arg == row.Name || (!row.Alias.empty() && arg == row.Alias)) return &row;
  return nullptr;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares whole words between bars: for "a|b|c" and "b" it tries "a", drops "a|", then matches.
// The last word has no bar, and substr with npos takes all that is left.
bool IsChoice(std::string_view choices, std::string_view value) {
  while (!choices.empty()) {
    const size_t bar = choices.find('|');
    if (choices.substr(0, bar) == value) return true;
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return false;
}

// Stores one value; returns why it was refused, or "".
std::string Store(const OptionRow& row, std::string_view value, AppOptions& out) {
  const std::string name(row.Name);
  if (auto* number = std::get_if<int AppOptions::*>(&row.Target)) {
    // Digits only: a sign, a space or an empty text is a typing slip, not a number.
    const std::string range = "a whole number from 0 to " + std::to_string(row.Max);
    // Nine digits reach at most 999999999, which fits an int, so stoi below cannot throw. Leading
    // zeros pass: "007" is stored as 7.
    if (!AllDigits(value) || value.size() > 9) return name + " wants " + range + ", not \"" + std::string(value) + "\"";
    const int n = std::stoi(std::string(value));
    if (n > row.Max) return name + " wants " + range + ", not " + std::string(value);
    out.*(*number) = n;
    return "";
  }
  if (value.empty()) return name + " wants a " + std::string(row.Value) + ", not an empty text";
  if (!row.Choices.empty() && !IsChoice(row.Choices, value))
    return name + " is one of " + std::string(row.Choices) + ", not \"" + std::string(value) + "\"";
  if (auto* text = std::get_if<std::string AppOptions::*>(&row.Target))
    out.*(*text) = std::string(value);
  else if (auto* path = std::get_if<std::filesystem::path AppOptions::*>(&row.Target))
    out.*(*path) = std::filesystem::path(value);
  return "";
}
}  // namespace

// A repeated option overwrites its earlier value and is listed twice in Given. After an error, out
// keeps what was stored before the fault.
ParsedArguments ParseArguments(std::span<const OptionRow> table, std::span<const char* const> args, AppOptions& out) {
  ParsedArguments parsed;
  size_t end = args.size();
  for (size_t i = 0; i < end; ++i) {
    const std::string_view arg = args[i];
    const OptionRow* row = FindRow(table, arg);
    if (!row) {
      parsed.Error = "unknown option " + std::string(arg);
      return parsed;
    }
    if (auto* flag = std::get_if<bool AppOptions::*>(&row->Target)) {
      out.*(*flag) = true;
    } else if (i + 1 >= end) {
      parsed.Error = std::string(row->Name) + " needs a value (" + std::string(row->Value) + ")";
      return parsed;
    } else if (row->ValueLast) {
      // Taking the value from the back shortens the range still to be read. With "notify --data
      // DIR JSON", end drops from 4 to 3, and the loop goes on with --data and DIR but not JSON.
      if (std::string refused = Store(*row, args[--end], out); !refused.empty()) {
        parsed.Error = std::move(refused);
        return parsed;
      }
    } else if (std::string refused = Store(*row, args[++i], out); !refused.empty()) {
      parsed.Error = std::move(refused);
      return parsed;
    }
    parsed.Given.push_back(row);
  }
  return parsed;
}

std::string CheckArguments(const ParsedArguments& parsed, const AppOptions& options) {
  for (const OptionRow* row : parsed.Given)
    if (row->Check)
      if (std::string refused = row->Check(options); !refused.empty()) return refused;
  return "";
}

const OptionRow* GivenMode(const ParsedArguments& parsed) {
  for (const OptionRow* row : parsed.Given)
    if (row->Run) return row;
  return nullptr;
}

std::string Usage(std::span<const OptionRow> table) {
  constexpr size_t kHelpColumn = 22;
  std::string text = "tervalis [OPTION]...   (no option: play in a window)\n";
  for (const OptionRow& row : table) {
    std::string head = "  " + std::string(row.Name);
    if (!row.Alias.empty()) head += ", " + std::string(row.Alias);
    if (!row.Value.empty()) head += " " + std::string(row.Value);
    // Pads to column 22 if at least two spaces fit, otherwise the help starts on a new line. "
    // --fly N" is 9 characters and gets 13 spaces.
    head += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    text += head;
    for (char c : row.Help) text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += '\n';
  }
  return text;
}

}  // namespace tv
