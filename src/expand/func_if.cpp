// @if[condition,text1,text2]: the condition language of IF on a bare condition.
#include <string>

#include "batch/batch.h"
#include "core/messages.h"
#include "expand/functions.h"

namespace kesh::functions {

int If(Call& call) {
  const std::size_t comma = FindArgumentComma(call.argument);
  if (comma == std::string_view::npos || comma + 1 >= call.argument.size()) return kInvalidParameter;
  std::string condition(call.argument.substr(0, comma));
  const std::string_view choices = call.argument.substr(comma + 1);
  const std::size_t split = FindArgumentComma(choices);
  // Mode 2 reads a bare condition, as DO WHILE does; the reader puts the
  // switch character back as it found it.
  const int holds = EvaluateCondition(condition, 2);
  if (holds < 0) return kSyntaxError;
  if (holds)
    call.result = choices.substr(0, split);
  else if (split != std::string_view::npos)
    call.result = choices.substr(split + 1);
  return 0;
}

}  // namespace kesh::functions
