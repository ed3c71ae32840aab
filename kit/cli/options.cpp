// options.cpp: reading a sub-command's arguments, the same way for every sub-command.
#include "kit/cli/options.h"

namespace lectern {

// Turns a sub-command's arguments into a KitArgs and starts its work. run_subcommand drives it:
// parse_kit_args fills the options and operands, any status but kKitGoOn ends the run there, and
// only then is the row's work called. Help, version and usage errors are answered here, so they
// read alike for the sub-commands parsed this way.
std::string KitArgs::value(const std::string& name, const std::string& fallback) const {
  auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

std::vector<std::string> KitArgs::values(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [option, value] : given) {
    if (option == name) out.push_back(value);
  }
  return out;
}

int parse_kit_args(const std::vector<std::string>& args, const std::string& command,
                   const char* help, std::initializer_list<OptionSpec> options, KitArgs& parsed,
                   std::ostream& out, std::ostream& err) {
  bool options_done = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (!options_done) {
      if (answer_help_or_version(a, help, out)) return kKitStatusOk;
      if (a == "--") {
        options_done = true;
        continue;
      }
      // A lone "-" and an empty argument fall through to the operands.
      if (a.size() > 1 && a[0] == '-') {
        const OptionSpec* known = nullptr;
        for (const OptionSpec& o : options) {
          if (a == o.name) known = &o;
        }
        if (known == nullptr) return usage_error(err, command, "unknown option " + a);
        if (known->value == nullptr) {
          parsed.options[a] = "";
        } else if (i + 1 >= args.size()) {
          return usage_error(err, command, a + " needs " + known->value);
        } else {
          // Stepping `i` here keeps the value from being read as an option: in `-o --help`,
          // "--help" is the value of `-o` and no help is written.
          parsed.options[a] = args[++i];
        }
        // After `-o a -o b`, `options` holds only "b", while `given` keeps both pairs in order for
        // values().
        parsed.given.emplace_back(a, parsed.options[a]);
        continue;
      }
    }
    parsed.operands.push_back(a);
  }
  return kKitGoOn;
}

int usage_error(std::ostream& err, const std::string& command, const std::string& message) {
  err << "lectern-kit " << command << ": " << message << "\nTry 'lectern-kit " << command
      << " --help'.\n";
  return kKitStatusUsage;
}

bool is_help(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

bool answer_help_or_version(const std::string& arg, const char* help, std::ostream& out) {
  if (is_help(arg)) {
    out << help;
    return true;
  }
  if (arg == "--version") {
    out << "lectern-kit " << LECTERN_VERSION << "\n";
    return true;
  }
  return false;
}

int run_subcommand(const Subcommand& command, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err) {
  // These arguments arrive unparsed, so `--help` and `--version` are left to read_own too.
  if (command.read_own != nullptr) return command.read_own(args, out, err);
  KitArgs parsed;
  int parsing = parse_kit_args(args, command.name, command.help, command.options, parsed, out, err);
  if (parsing != kKitGoOn) return parsing;
  // With a null course_dir, the number of operands is for the work itself to check.
  if (command.course_dir != nullptr) {
    if (parsed.operands.size() > 1) {
      return usage_error(err, command.name, "one course directory only");
    }
    parsed.course_dir = parsed.operands.empty() ? command.course_dir : parsed.operands[0];
  }
  return command.run(parsed, out, err);
}

}  // namespace lectern
