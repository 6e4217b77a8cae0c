// Variable functions (%@name[...]).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesh {

// Calls the function name (without "@") with its argument text (already
// expanded). Returns 0 with the result in result, a positive error number for
// the caller to report, or a negative number for an error already reported.
int CallVariableFunction(std::string_view name, std::string_view arguments, std::string& result);

// The state of @random's generator: 1 until the first call seeds it.
std::uint32_t& RandomState();

// What the function families share.
namespace functions {

inline constexpr std::size_t kResultMax = 1023;
inline constexpr int kInvalidParameter = 87;  // the system's invalid-parameter error
inline constexpr int kInvalidFunction = 1;    // the system's invalid-function error
inline constexpr int kInvalidHandle = 6;      // the system's invalid-handle error
inline constexpr int kNotEnoughMemory = 8;    // the system's not-enough-memory error
inline constexpr std::size_t kLineMax = 511;  // the longest line the file functions read
inline constexpr std::string_view kEndOfFile = "**EOF**";

// One call: the argument text and the result the function leaves.
struct Call {
  std::string_view argument;
  std::string result;
};
// 0 with call.result set, a positive error number, or a negative number after a report.
using Handler = int (*)(Call& call);

struct Entry {
  std::string_view name;
  Handler handler;  // nullptr: reserved or not provided; answers as an unknown name
};

// Position of the first comma outside back-quotes and double quotes, or npos.
std::size_t FindArgumentComma(std::string_view text);
// A number read with the shell's scanning conversions ("%d", "%ld", "%lu", ...)
// from the start of text; nothing when no digit was read.
std::optional<std::int64_t> ScanNumber(std::string_view text, std::string_view format = "%d");

// The start and length of @substr read from "start[,length]" as the scan
// "%d ,%d" reads them; the number of values read.
int ScanSubstrNumbers(std::string_view text, std::int64_t& start, std::int64_t& length);

// The function families.
int Alias(Call&);
int Ascii(Call&);
int Char(Call&);
int Comma(Call&);
int FormatField(Call&);
int If(Call&);
int Index(Call&);
int Instr(Call&);
int Int(Call&);
int Len(Call&);
int Lower(Call&);
int Numeric(Call&);
int Repeat(Call&);
int Substr(Call&);
int Trim(Call&);
int Upper(Call&);
int Word(Call&);
int Words(Call&);
int Eval(Call&);
int Inc(Call&);
int Dec(Call&);
int Random(Call&);
int Date(Call&);
int MakeDate(Call&);
int MakeAge(Call&);
int Time(Call&);
int MakeTime(Call&);
int Timer(Call&);
// The name argument of the file functions: the first word without double
// quotes and trailing blanks.
std::string NameArgument(std::string_view argument);
int Ext(Call&);
int FileName(Call&);
int Name(Call&);
int Path(Call&);
int Full(Call&);
int Search(Call&);
int Unique(Call&);
int ExeType(Call&);
// A number in the units of a units word ("k", "K", "m", "M"; a second "c"
// groups the digits), rounded up or truncated.
std::string ScaledNumber(std::uint64_t value, std::string_view units, bool roundUp);
int Attrib(Call&);
int Descript(Call&);
int Device(Call&);
int FileAge(Call&);
int FileDate(Call&);
int FileTime(Call&);
int FileSize(Call&);
int Files(Call&);
int FindFirst(Call&);
int FindNext(Call&);
int FindClose(Call&);
int FileOpen(Call&);
int FileClose(Call&);
int FileRead(Call&);
int FileWrite(Call&);
int FileWriteB(Call&);
int FileSeek(Call&);
int FileSeekL(Call&);
int Line(Call&);
int Lines(Call&);
int CdRom(Call&);
int DiskFree(Call&);
int DiskTotal(Call&);
int DiskUsed(Call&);
int FsType(Call&);
int Label(Call&);
int Ready(Call&);
int Remote(Call&);
int Removable(Call&);
int DosMem(Call&);
int Exec(Call&);
int ReadScr(Call&);
int Rexx(Call&);
int Select(Call&);

}  // namespace functions
}  // namespace kesh
