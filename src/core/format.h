// The shell's own formatted output and input engine. Every piece of text the
// shell writes goes through FormatText; ScanText reads fields out of text.
//
// Conversions: %[0][width][.precision][F|l|L](s|d|u|x|c), "*" for width or
// precision from the arguments, "-" for a negative (left-justified) width,
// "L" groups digits with the country thousands separator. Any other character
// after "%" is written as itself ("%%" writes "%").
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "os/files.h"

namespace kesh {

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
std::size_t FormatText(std::string& out, std::string_view format, std::span<const FormatArg> args);
// Formats to a handle (in pieces of at most 256 characters; LF becomes CR LF
// on the standard handles in text mode). Returns the count written.
std::size_t FormatToHandle(os::Handle handle, std::string_view format, std::span<const FormatArg> args);

// One scan destination: a number, a string (with its limit) or the "%n" count.
struct ScanArg {
  enum class Kind { Number, String } kind;
  std::int64_t* number = nullptr;
  std::string* text = nullptr;
  explicit ScanArg(std::int64_t* n) : kind(Kind::Number), number(n) {}
  explicit ScanArg(std::string* s) : kind(Kind::String), text(s) {}
};
// Returns the number of items assigned.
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

// Unformatted output.
void PutString(os::Handle handle, std::string_view text);   // LF -> CR LF on standard handles
void PutString(std::string_view text);                       // to handle 1
void NewLine();
// Writes pending output of the handle (see FormatToHandle); called before input
// is read, another handle is written or a program starts.
void FlushOutput();
// attribute -1: as Print; otherwise written at the cursor with the attribute.
void PrintColoured(int attribute, std::string_view text);

}  // namespace kesh
