// The shell's own formatted output and input engine. Every piece of text the
// shell writes goes through FormatText; ScanText reads fields out of text.
//
// Conversions: %[0][width][.precision][F|l|L](s|d|u|x|c), "*" for width or
// precision from the arguments, "-" for a negative (left-justified) width,
// "L" groups digits with the country thousands separator. Any other character
// after "%" is written as itself ("%%" writes "%").
//
// Numbers are 64-bit values here: "l" and "L" are accepted, and no value is
// cut to 16 or 32 bits, so sizes beyond 4 GB show their true value. "%u" and
// "%x" of a negative value show its 32-bit two's complement (64-bit when it
// does not fit in 32 bits). "%Fs" is an ordinary string. Widths and precisions
// are capped at kMaxFieldWidth.
#pragma once
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "os/files.h"

namespace kesh {

inline constexpr int kMaxFieldWidth = 4096;

// One argument of a format: a number, a string or a character.
struct FormatArg {
  enum class Kind { Number, String, Char } kind;
  std::int64_t number = 0;
  std::string_view text;
  FormatArg(int v) : kind(Kind::Number), number(v) {}
  FormatArg(unsigned v) : kind(Kind::Number), number(v) {}
  FormatArg(long v) : kind(Kind::Number), number(v) {}
  FormatArg(unsigned long v) : kind(Kind::Number), number(static_cast<std::int64_t>(v)) {}
  FormatArg(long long v) : kind(Kind::Number), number(v) {}
  FormatArg(unsigned long long v) : kind(Kind::Number), number(static_cast<std::int64_t>(v)) {}
  FormatArg(char c) : kind(Kind::Char), number(static_cast<unsigned char>(c)) {}
  FormatArg(std::string_view s) : kind(Kind::String), text(s) {}
  FormatArg(const std::string& s) : kind(Kind::String), text(s) {}
  FormatArg(const char* s) : kind(Kind::String), text(s ? std::string_view(s) : std::string_view()) {}
};

// Appends the formatted text to out; returns the number of characters added.
// Missing arguments count as 0 or "".
std::size_t FormatText(std::string& out, std::string_view format, std::span<const FormatArg> args);
// Formats to a handle (see PutString). Returns the number of characters formatted.
std::size_t FormatToHandle(os::Handle handle, std::string_view format, std::span<const FormatArg> args);

// One scan destination: a number or a string. A "%n" goes to a number.
struct ScanArg {
  enum class Kind { Number, String } kind;
  std::int64_t* number = nullptr;
  std::string* text = nullptr;
  explicit ScanArg(std::int64_t* n) : kind(Kind::Number), number(n) {}
  explicit ScanArg(std::string* s) : kind(Kind::String), text(s) {}
};
// Returns the number of items assigned. Numbers that overflow 64 bits saturate.
int ScanText(std::string_view text, std::string_view format, std::span<const ScanArg> args);

template <typename... A>
std::string Format(std::string_view format, const A&... args) {
  std::string out;
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  FormatText(out, format, std::span<const FormatArg>(list, sizeof...(A)));
  return out;
}
template <typename... A>
std::size_t PrintTo(os::Handle handle, std::string_view format, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatToHandle(handle, format, std::span<const FormatArg>(list, sizeof...(A)));
}
template <typename... A>
std::size_t Print(std::string_view format, const A&... args) {
  return PrintTo(os::kStdOut, format, args...);
}
template <typename... A>
int Scan(std::string_view text, std::string_view format, A*... dest) {
  const ScanArg list[] = {ScanArg(dest)..., ScanArg(static_cast<std::int64_t*>(nullptr))};
  return ScanText(text, format, std::span<const ScanArg>(list, sizeof...(A)));
}

// Unformatted output. On a handle in text mode (the standard handles start in
// it) a line feed not already preceded by a carriage return is written as CR LF.
void PutString(os::Handle handle, std::string_view text);
void PutString(std::string_view text);  // to handle 1
void PutChar(os::Handle handle, char c);
void NewLine();
// Bytes exactly as given, in order with the formatted output of the handle.
void PutRaw(os::Handle handle, std::string_view bytes);
// Text mode of a handle: 0, 1 and 2 start in it, other handles do not. A
// handle marked here should be unmarked when it is closed.
void SetTextMode(os::Handle handle, bool text);
bool TextMode(os::Handle handle);

// Output buffering. Outside a BufferedOutput scope every call writes at once.
// Inside one, text for a handle that is not the console is collected and
// written when the scope ends, when another handle is written, when the
// collection grows large, at exit, or when FlushOutput is called. Call
// FlushOutput before reading input, redirecting or restoring a handle,
// starting a program, or writing to a standard handle by other means.
void FlushOutput();
// A write of the shell's own output failed since the last call (it was
// reported then, once, unless an ON ERROR handler took it): the command that
// wrote it fails. Flushes first.
bool TakeWriteFailure();
class BufferedOutput {
 public:
  BufferedOutput();
  ~BufferedOutput() noexcept(false);
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

 private:
  int uncaught_ = std::uncaught_exceptions();
};

// attribute -1: as Print; otherwise written directly to the screen at the
// cursor with the attribute (at most 255 characters), the cursor moving behind
// it. When standard output is not the console it is written as by Print.
void PrintColoured(int attribute, std::string_view text);
template <typename A0, typename... A>
void PrintColoured(int attribute, std::string_view format, const A0& first, const A&... rest) {
  PrintColoured(attribute, Format(format, first, rest...));
}

}  // namespace kesh
