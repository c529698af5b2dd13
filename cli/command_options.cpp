// The command options over CLI11; besides main, the one file of the program that includes it.
#include "cli/command_options.h"

#include <CLI/CLI.hpp>

namespace qs::cli {

namespace {

// Shared by the value options and positionals. CLI11 keeps a reference to `value` and writes it
// during parsing, so the variable must outlive the declaring function.
template <typename Value>
CLI::Option* AddOption(CLI::App& command, const std::string& names, Value& value,
                       const std::string& description, const char* typeName) {
  CLI::Option* option = command.add_option(names, value, description);
  if (typeName != nullptr) option->type_name(typeName);
  return option;
}

// With {0, 3}, parsing accepts 0 and 3 and refuses 4 before the command runs; without a range, any
// int passes.
void CheckRange(CLI::Option* option, const std::optional<IntRange>& range) {
  if (range) option->check(CLI::Range(range->low, range->high));
}

}  // namespace

// Meaningful only after parsing, and only while the CLI::App that owns the option exists.
bool OptionHandle::Given() const {
  return option_->count() > 0;
}

void CommandOptions::Option(const std::string& names, std::string& value,
                            const std::string& description, const char* typeName) {
  AddOption(command_, names, value, description, typeName);
}

// The optional stays empty when the option is absent, so a command can tell "not given" from a
// given value.
void CommandOptions::Option(const std::string& names, std::optional<std::string>& value,
                            const std::string& description, const char* typeName) {
  AddOption(command_, names, value, description, typeName);
}

void CommandOptions::Option(const std::string& names, int& value, const std::string& description,
                            const char* typeName, std::optional<IntRange> range) {
  CheckRange(AddOption(command_, names, value, description, typeName), range);
}

void CommandOptions::Option(const std::string& names, std::optional<int>& value,
                            const std::string& description, const char* typeName,
                            std::optional<IntRange> range) {
  CheckRange(AddOption(command_, names, value, description, typeName), range);
}

// Accepts zero or one value. The text alone may not tell a bare option from an absent one, so
// callers ask the handle's Given().
OptionHandle CommandOptions::OptionWithOptionalValue(const std::string& names, std::string& value,
                                                     const std::string& description,
                                                     const char* typeName) {
  return OptionHandle(AddOption(command_, names, value, description, typeName)->expected(0, 1));
}

void CommandOptions::Flag(const std::string& names, bool& value, const std::string& description) {
  command_.add_flag(names, value, description);
}

// CLI11 reports a parse error when the flag comes without `needed`. Handles come only from
// OptionWithOptionalValue, so that option must be declared first.
void CommandOptions::FlagNeeding(const std::string& names, bool& value,
                                 const std::string& description, const OptionHandle& needed) {
  command_.add_flag(names, value, description)->needs(needed.option_);
}

// CLI11 treats a name without dashes as a positional; leading dashes would make it an option.
void CommandOptions::Positional(const std::string& name, std::string& value,
                                const std::string& description, const char* typeName) {
  AddOption(command_, name, value, description, typeName);
}

// Parsing fails when the argument is missing, whereas Positional leaves `value` as it was.
void CommandOptions::RequiredPositional(const std::string& name, std::string& value,
                                        const std::string& description, const char* typeName) {
  AddOption(command_, name, value, description, typeName)->required();
}

}  // namespace qs::cli
