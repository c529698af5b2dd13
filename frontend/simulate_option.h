// The --simulate option both programs take. Given alone it picks the built-in network; a network
// file or JSON text is given only as --simulate=NETWORK, so the word after the option is never
// taken for its value: a mistyped command stays a mistyped command. Only the two mains include
// this header, as only they include CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

namespace qs {

// The help shows a flag with a value after "=" as "--name[=TYPE]".
class OptionalValueHelp : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    const size_t braces = name.find("{}");
    if (braces != std::string::npos) name.replace(braces, 2, "[=" + option->get_type_name() + "]");
    return name;
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (CLI::Formatter::make_option_name(option, false).find("{}") != std::string::npos) return {};
    return CLI::Formatter::make_option_opts(option);
  }
};

// Adds --simulate to `app`, writing the network given after "=" into `network` (empty when given
// alone); the option's count tells whether it was given.
inline CLI::Option* AddSimulateOption(CLI::App& app, std::string& network) {
  app.formatter(std::make_shared<OptionalValueHelp>());
  return app
      .add_flag("--simulate{}", network,
                "Run on the simulated powerline network: the built-in one, or with "
                "--simulate=NETWORK the one given as a JSON file or JSON text")
      ->type_name("NETWORK");
}

}  // namespace qs
