// DRAWBOX top left bottom right style colour [FILL [BRIGHT] bg] [SHADOW] [ZOOM].
#include <string>

#include "config/colours.h"
#include "core/commands.h"
#include "core/messages.h"
#include "screen/box_drawing.h"
#include "screen/screen_args.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// Takes the word off the front of text; an empty result means nothing is left, which ends the
// option loop in CmdDrawBox.
std::string_view NextWord(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// Only the word is put in upper case, so prefix must already be. "shadow" and "SHA" both begin
// with "SHA".
bool Begins(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() && UpperCopy(word.substr(0, prefix.size())) == prefix;
}

}  // namespace

int CmdDrawBox(int argc, char** argv) {
  constexpr std::string_view kUsage = "top left bottom right style # [FILL bg] [SHA] [ZOOM]";
  const std::string all = ArgumentText(argc, argv);
  std::string_view text = all;
  int top = 0, left = 0, bottom = 0, right = 0, style = 0;
  if (!ReadNumber(text, top) || !ReadNumber(text, left) || !ReadNumber(text, bottom) || !ReadNumber(text, right) ||
      !ReadNumber(text, style))
    return ShowUsage(kUsage);
  const int colour = ReadColour(text);
  if (colour < 0) return ShowUsage(kUsage);
  int fill = kNoFill;
  unsigned options = 0;
  // Words are read ahead on copies, and text moves on only once a word is accepted. If the first
  // word is not FILL, the option loop still sees it.
  std::string_view rest = text;
  if (std::string_view word = NextWord(rest); Begins(word, "FIL")) {
    text = rest;
    int bright = 0;
    std::string_view after = rest;
    std::string_view next = NextWord(after);
    if (Begins(next, "BRI")) {
      bright = 128;
      text = after;
      next = NextWord(after);
    }
    const int value = ColourWordValue(next);
    if (value >= 0 && value <= 15) {
      // The background sits in the upper four bits: colour 1 gives 16, or 144 with BRIGHT.
      fill = value * 16 + bright;
      text = after;
    } else {
      // Without a valid colour the fill is 0 and the word stays in text, so "FILL SHADOW" still
      // gets its shadow.
      fill = 0;
    }
  }
  // Options may come in either order, and words that are neither are passed over.
  for (std::string_view word = NextWord(text); !word.empty(); word = NextWord(text)) {
    if (Begins(word, "SHA")) options |= kBoxShadow;
    if (Begins(word, "ZOO")) options |= kBoxZoom;
  }
  if (!ValidScreenPosition(top, left) || !ValidScreenPosition(bottom, right)) return ShowUsage(kUsage);
  DrawBox(true, options, fill, static_cast<std::uint8_t>(colour), style, right, bottom, left, top);
  return 0;
}

}  // namespace kesh
