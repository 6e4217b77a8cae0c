// Fuzzes the splitting of command lines: the parse ProcessLine runs,
// NthArg, LookupCommand, switch parsing and argument vectors. Nothing is run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/parse_command.h"
#include "core/shell.h"

namespace {

int Ignore(int argc, char** argv) {
  // Reads every argument up to its NUL, so a bad pointer in the vector that BuildArgs makes is
  // touched here.
  std::size_t total = 0;
  for (int i = 0; i < argc; ++i) total += std::string(argv[i]).size();
  return argv[argc] == nullptr && total < (1u << 30) ? 0 : 1;
}

void SplitLikeProcessLine(std::string text) {
  // Walk the line command by command, as ProcessLine does.
  for (int guard = 0; !text.empty() && guard < 4096; ++guard) {
    // Takes the text by reference of a private copy, which shrinks from the front as commands are
    // split off.
    const auto command = kesh::ParseCommand(text, nullptr);
    if (!command) return;
    // A command must end inside the text, and what follows it can't start before that end.
    if (command->end > text.size() || command->restStart < command->end) __builtin_trap();
    if (command->stop == kesh::CommandStop::End) return;
    // Leaves only the rest for the next round. If restStart were 0 the text would not shrink, so
    // guard stops the loop after 4096 rounds.
    text.erase(0, command->restStart);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  SplitLikeProcessLine(input);
  // A copy of the rules, so turning brackets on affects only the calls given this copy.
  kesh::ArgumentRules brackets = kesh::CurrentArgumentRules();
  brackets.brackets = true;
  for (std::size_t n : {0, 1, 2, 7}) {
    const std::string arg = kesh::NthArg(input, n);
    if (arg.size() > 511) __builtin_trap();
    const auto grouped = kesh::ArgumentAt(input, n, brackets);
    if (grouped && (grouped->text.size() > 511 || grouped->position > input.size())) __builtin_trap();
  }
  std::string switches = input;
  std::uint32_t bits = 0;
  // An even input length passes true and an odd one false, so inputs cover both.
  kesh::ParseSwitches(switches, "*ABCHMNPQRSTUVF", bits, size % 2 == 0);
  std::string group = input;
  kesh::FindUnquoted(group, ")", "`\"(", 0);
  kesh::BuildArgs("fuzz", input, Ignore, static_cast<std::uint8_t>(size & 0x0F));
  // The shell object outlives this call, so the flag is set to true before the next input runs.
  kesh::TheShell().commaDelimits = true;
  return 0;
}
