// How a command of quillstream-cli declares its options. CLI11 stays behind this interface, in
// command_options.cpp and main: its header alone takes seconds to compile, so the command files
// do without it.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qs::cli {

// An option that the program asks about once the command line is parsed.
class OptionHandle {
 public:
  // Whether the option was on the command line, with or without a value.
  bool Given() const;

 private:
  friend class CommandOptions;
  explicit OptionHandle(CLI::Option* option) : option_(option) {}
  CLI::Option* option_;
};

// The values an integer option accepts, both ends included.
struct IntRange {
  int low;
  int high;
};

// The options of one subcommand. `names` is "--name" or "-o,--output"; `typeName` stands for the
// value in the help (nullptr: the parser's own). Each value is written when the command line is
// parsed and keeps what it held when its option is not given.
class CommandOptions {
 public:
  explicit CommandOptions(CLI::App& command) : command_(command) {}

  void Option(const std::string& names, std::string& value, const std::string& description,
              const char* typeName = nullptr);
  void Option(const std::string& names, std::optional<std::string>& value,
              const std::string& description, const char* typeName = nullptr);
  void Option(const std::string& names, int& value, const std::string& description,
              const char* typeName = nullptr, std::optional<IntRange> range = std::nullopt);
  void Option(const std::string& names, std::optional<int>& value, const std::string& description,
              const char* typeName = nullptr, std::optional<IntRange> range = std::nullopt);
  // An option given alone or with one value; the handle tells whether it was given at all.
  OptionHandle OptionWithOptionalValue(const std::string& names, std::string& value,
                                       const std::string& description,
                                       const char* typeName = nullptr);

  void Flag(const std::string& names, bool& value, const std::string& description);
  // A flag that is refused without the option `needed`.
  void FlagNeeding(const std::string& names, bool& value, const std::string& description,
                   const OptionHandle& needed);

  // Arguments, in the order declared; `name` (no dashes) stands for the argument in the help.
  void Positional(const std::string& name, std::string& value, const std::string& description,
                  const char* typeName = nullptr);
  void RequiredPositional(const std::string& name, std::string& value,
                          const std::string& description, const char* typeName = nullptr);

 private:
  CLI::App& command_;
};

}  // namespace qs::cli
