// PATH and DPATH: show or set the search paths. The value keeps the case it was
// typed in: Linux names are case-sensitive, and an upper-cased PATH would name
// directories that do not exist. Programs still receive PATH in host form (the
// launcher converts it).
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/format.h"
#include "lists/lists.h"
#include "text/command_text.h"

namespace kesh {
namespace {

int PathCommand(std::string_view name, std::string_view skipped, int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  const std::size_t start = args.find_first_not_of(skipped);
  if (args.empty()) {
    if (const auto value = FindEnvVar(name)) {
      Print("%s=%s\n", name, *value);
    } else {
      Print("No %s\n", name);
    }
    return 0;
  }
  const std::string_view value = start == std::string::npos ? std::string_view{} : std::string_view(args).substr(start);
  return SetEnvVar(name, value);
}

}  // namespace

int CmdPath(int argc, char** argv) { return PathCommand("PATH", " \t=", argc, argv); }

int CmdDpath(int argc, char** argv) { return PathCommand("DPATH", " \t=;", argc, argv); }

}  // namespace kesh
