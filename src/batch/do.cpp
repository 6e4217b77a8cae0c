// DO: repeats the lines up to the matching ENDDO (count, FOREVER, a range
// with a variable, WHILE or UNTIL).
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <string>

#include "batch/batch_internal.h"
#include "core/breaks.h"
#include "core/messages.h"
#include "expand/expand.h"
#include "lists/lists.h"

namespace kesh {
namespace {

enum class Kind { Counted, Range, While, Until };

struct Loop {
  Kind kind = Kind::Counted;
  long counter = -1;  // -1 forever
  std::string variable;
  long value = 0, end = 0, step = 1;
  std::string condition;
  EnvValueSlot variableSlot;  // where the variable's value went on the last pass
};

// The variable of a range loop set to its current value.
void SetLoopVariable(Loop& loop) {
  std::array<char, 24> digits{};
  const auto [last, error] = std::to_chars(digits.data(), digits.data() + digits.size(), loop.value);
  SetEnvVarAt(loop.variableSlot, loop.variable,
              std::string_view(digits.data(), static_cast<std::size_t>(last - digits.data())));
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// A signed decimal number at i; false when there is none or it overflows.
bool ReadNumber(std::string_view s, std::size_t& i, long& out) {
  i = SkipBlanks(s, i);
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) return false;
  }
  out = negative ? -v : v;
  return true;
}

// "name = start TO end [BY step]".
bool ParseRange(std::string_view s, Loop& loop) {
  std::size_t i = SkipBlanks(s, 0);
  const std::size_t nameStart = i;
  while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '=') ++i;
  if (i == nameStart || i - nameStart > 79) return false;
  loop.variable = std::string(s.substr(nameStart, i - nameStart));
  i = SkipBlanks(s, i);
  if (i >= s.size() || s[i] != '=') return false;
  if (!ReadNumber(s, ++i, loop.value)) return false;
  i = SkipBlanks(s, i);
  const std::size_t toStart = i;
  while (i < s.size() && std::string_view("TOto").find(s[i]) != std::string_view::npos) ++i;
  if (i == toStart) return false;
  if (!ReadNumber(s, i, loop.end)) return false;
  i = SkipBlanks(s, i);
  if (i < s.size()) {
    if (i + 2 > s.size() || !EqualNoCase(s.substr(i, 2), "BY")) return false;
    if (!ReadNumber(s, i += 2, loop.step)) return false;
    if (SkipBlanks(s, i) < s.size()) return false;
  }
  loop.kind = Kind::Range;
  return true;
}

// 0 with the loop, 1 after the usage, 2 after an expansion error.
int ParseHeader(std::string text, Loop& loop) {
  const std::size_t start = SkipBlanks(text, 0);
  if (start >= text.size()) return 0;  // a bare DO runs forever
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  const std::string_view first = std::string_view(text).substr(start, end - start);
  if (EqualNoCase(first, "WHILE") || EqualNoCase(first, "UNTIL")) {
    loop.kind = EqualNoCase(first, "WHILE") ? Kind::While : Kind::Until;
    loop.condition = text.substr(SkipBlanks(text, end));
    if (loop.condition.empty()) return ShowUsage(UsageText("DO"));
    return 0;
  }
  if (ExpandVariables(text, 0, kExpansionBufferMax) != 0) return 2;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  const std::string_view t = std::string_view(text).substr(SkipBlanks(text, 0));
  if (EqualNoCase(t, "FOREVER")) return 0;
  if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
    std::size_t i = 0;
    if (!ReadNumber(t, i, loop.counter) || loop.counter < 0) return ShowUsage(UsageText("DO"));
    return 0;
  }
  if (!ParseRange(t, loop)) return ShowUsage(UsageText("DO"));
  return 0;
}

// 1 true, 0 false, -1 after the usage was shown.
int TestCondition(const std::string& condition) {
  if (flow::Field(flow::kDoSkippedNesting) != 0) return 0;
  std::string text = condition;
  const int r = EvaluateCondition(text, 0);
  if (r < 0) {
    // Tested again at ENDDO, after other commands of the body ran.
    TheShell().currentCommandName = "DO";
    ShowUsage(UsageText("DO"));
  }
  return r;
}

// A DO that cannot run (a bad header or condition) runs nothing: its body is
// skipped up to the matching ENDDO, as in a LEAVE pass.
int SkipBody(std::uint32_t outerFlow, int result) {
  BatchState& state = Batch();
  BatchFrame& frame = CurrentFrame();
  const std::uint32_t serial = frame.serial;
  state.flowState = outerFlow;
  flow::Increase(flow::kDoDepth);
  flow::Increase(flow::kLeavePending);
  RunBatchLines();
  if (frame.serial == serial) state.flowState = outerFlow;
  return result;
}

}  // namespace

int CmdDo(int argc, char** argv) {
  Loop loop;
  if (const int rc = ParseHeader(ArgumentText(argc, argv), loop); rc != 0) return SkipBody(Batch().flowState, rc);
  BatchState& state = Batch();
  BatchFrame& frame = CurrentFrame();
  HoldBreak();
  const std::int32_t bodyPosition = frame.position;
  const std::uint16_t bodyLine = frame.line;
  const std::uint32_t serial = frame.serial;
  const std::uint32_t outerFlow = state.flowState;
  flow::Increase(flow::kDoDepth);
  const std::uint32_t bodyFlow = state.flowState;
  int result = 0;
  for (;;) {
    if (flow::Field(flow::kDoDepth) == 0) break;
    if (flow::Field(flow::kLeavePending) != 0) {
      flow::Decrease(flow::kLeavePending);
      break;
    }
    if (frame.position != -1) frame.position = bodyPosition;
    frame.line = bodyLine;
    state.flowState = bodyFlow;
    switch (loop.kind) {
      case Kind::Counted:
        if (loop.counter == 0)
          flow::Increase(flow::kLeavePending);
        else if (loop.counter > 0)
          --loop.counter;
        break;
      case Kind::Range: {
        SetLoopVariable(loop);
        if ((loop.step < 0 && loop.value < loop.end) || (loop.step >= 0 && loop.value > loop.end))
          flow::Increase(flow::kLeavePending);
        loop.value += loop.step;
        break;
      }
      case Kind::While: {
        const int r = TestCondition(loop.condition);
        if (r < 0) return SkipBody(outerFlow, 1);
        if (r == 0) flow::Increase(flow::kLeavePending);
        break;
      }
      case Kind::Until: break;
    }
    result = RunBatchLines();
    if (frame.serial != serial) break;  // the body started another file by name
    if (frame.gotoPending) {
      // GOTO in the body: the loops around this one end too; the outermost
      // goes on reading at the label.
      state.flowState = outerFlow;
      if (flow::Field(flow::kDoDepth) != 0) return BlockExit;
      frame.gotoPending = false;
      return LineAbandoned;
    }
    if (frame.returnPending) {
      // RETURN in the body ends the loop and the subroutine around it.
      state.flowState = outerFlow;
      return BlockExit;
    }
    if (result == 3 || (state.interrupts & kBreakPending) || frame.position == -1) {
      frame.position = -1;
      break;
    }
    if (loop.kind == Kind::Until && flow::Field(flow::kDoDepth) != 0 && flow::Field(flow::kLeavePending) == 0) {
      const int r = TestCondition(loop.condition);
      if (r < 0) {
        state.flowState = outerFlow;
        return 1;
      }
      if (r == 1) {
        flow::Increase(flow::kLeavePending);
        frame.position = bodyPosition;
        frame.line = bodyLine;
        result = RunBatchLines();
      }
    }
  }
  state.flowState = outerFlow;
  return result;
}

}  // namespace kesh
