// PROMPT: sets the prompt text; an empty argument removes it, so the default
// prompt applies again.
#include <string>
#include <string_view>

#include "core/commands.h"
#include "lists/lists.h"
#include "text/command_text.h"

namespace kesh {

int CmdPrompt(int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  const std::size_t start = args.find_first_not_of(" \t=");
  return SetEnvVar("PROMPT", start == std::string::npos ? std::string_view{} : std::string_view(args).substr(start));
}

}  // namespace kesh
