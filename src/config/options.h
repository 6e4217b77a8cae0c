// SessionOptions: the per-shell settings record. It is one block of plain data
// (string area and key map inside it) so that it can be copied whole into the
// per-shell shared segment for a secondary shell.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kesh {

inline constexpr std::uint16_t kOptionsSignature = 0x4D4D;
inline constexpr std::size_t kStringAreaSize = 2048;
inline constexpr std::size_t kKeyMapCapacity = 64;
inline constexpr std::int16_t kNotSet = -1;
inline constexpr std::size_t kBuiltInKeys = 4;

// IniSections bits and the bit of a section of any other name.
inline constexpr unsigned kPrimarySection = 0x80;
inline constexpr unsigned kSecondarySection = 0x40;
inline constexpr unsigned kOtherSection = 0x100;

// LineEnds: the choice index of the directive.
inline constexpr std::uint8_t kLineEndsLf = 0;
inline constexpr std::uint8_t kLineEndsCrLf = 1;

struct SessionOptions {
  std::uint16_t stringAreaCapacity = kStringAreaSize;
  std::uint16_t stringAreaUsed = 0;
  std::uint16_t keyMapCapacity = kKeyMapCapacity;
  std::uint16_t keyMapCount = kBuiltInKeys;
  std::uint16_t IniSections = 0;  // 0x80 [Primary], 0x40 [Secondary]
  // Text settings: offsets into stringArea, kNotSet when not set.
  std::int16_t KStartPath = kNotSet, Printer = kNotSet, HistLogName = kNotSet, LogName = kNotSet,
               DescriptionName = kNotSet, NextINIFile = kNotSet;
  std::int16_t HistoryFile = kNotSet;  // lines stored in the history are appended to it
  std::int16_t LoadedIniFile = kNotSet;
  std::uint16_t AliasSize = 0;
  std::uint16_t BeepLength = 2, BeepFreq = 440;
  std::int16_t CursorOver = 15, CursorIns = 100;
  std::uint16_t DescriptionMax = 512;
  std::int16_t ColorDir = kNotSet;
  std::uint16_t DirHistory = 256;
  std::uint16_t EnvironmentSize = 0;
  std::uint16_t EvalMax = 8, EvalMin = 0, HistMin = 0, History = 1024;
  std::uint16_t HistWinColors = 0;
  std::uint16_t HistWinHeight = 12, HistWinLeft = 40, HistWinTop = 1, HistWinWidth = 36;
  std::uint16_t ListColors = 0;
  std::uint16_t ScreenColumns = 0, ScreenRows = 0;
  std::uint16_t SelectColors = 0, StdColors = 0, InputColors = 0;
  std::uint16_t Debug = 0;
  std::uint16_t ShellNumber = 0;
  std::uint8_t AmPm = 2, BatchEcho = 1, Descriptions = 1, EditMode = 0, HistCopy = 0;
  std::uint8_t INIQuery = 0, LocalAliases = 0, LocalDirHistory = 0, LocalHistory = 0, NoClobber = 0, PauseOnError = 1,
               UpperCase = 0;
  char CommandSep = '&', EscapeChar = '^', ParameterChar = '$', SwitchChar = '/';
  char BootDrive = 'C';
  std::uint8_t LogOn = 0, HistLogOn = 0;
  std::uint8_t ExpansionFlags = 0;
  std::uint8_t SingleStep = 0;
  std::int16_t HelpBook = kNotSet, SwapFilePath = kNotSet;
  std::uint8_t BrightBG = 2, LineInput = 0, WindowState = 0;
  std::uint16_t WindowX = 0, WindowY = 0, WindowWidth = 0, WindowHeight = 0;
  std::uint8_t ExecWait = 0;
  std::uint16_t ListStatBarColors = 0, SelectStatBarColors = 0;
  std::uint8_t LineEnds = kLineEndsLf;  // what text written to standard output and error ends lines with
  std::uint16_t Signature = kOptionsSignature;

  std::array<char, kStringAreaSize> stringArea{};
  // The key map: keyMapCount keys followed directly by their values. It starts
  // with the built-in substitutions: Ctrl+Bksp, Tab, Shift+Tab and Ctrl+Tab as
  // DelWordRight, NextFile, PrevFile and PopFile.
  std::array<std::uint16_t, 2 * kKeyMapCapacity> keyMap{127, 9, 256 + 15, 256 + 148, 0x0212, 0x0543, 0x0542, 0x0541};
};
static_assert(std::is_trivially_copyable_v<SessionOptions>,
              "the options record is copied whole into the per-shell segment");

// Inline: read on nearly every step of every command.
inline SessionOptions& Options() {
  static SessionOptions options;
  return options;
}
// Text of a text setting ("" when not set).
std::string_view OptionText(const SessionOptions& options, std::int16_t field);
inline std::string_view OptionText(std::int16_t field) { return OptionText(Options(), field); }

// Stores or replaces the text setting field (an offset member such as
// &SessionOptions::Printer); an empty text leaves it unset. reserve, when
// larger than the text, keeps that many bytes (NUL padded) for later changes in
// place. 0, or 1 when the string area has no room (nothing is changed then).
int StoreString(SessionOptions& options, std::int16_t SessionOptions::*field, std::string_view text,
                std::size_t reserve = 0);

// Key map entries: key i is keyMap[i], its value keyMap[keyMapCount + i].
// Indexes at or past the entries in use read as 0 and are not written.
std::size_t KeyMapSize(const SessionOptions& options);
std::uint16_t KeyMapKey(const SessionOptions& options, std::size_t i);
std::uint16_t KeyMapValue(const SessionOptions& options, std::size_t i);
void SetKeyMapValue(SessionOptions& options, std::size_t i, std::uint16_t value);
// Appends (key, value); false when the map is full.
bool AppendKeyMapEntry(SessionOptions& options, std::uint16_t key, std::uint16_t value);
void ClearKeyMap(SessionOptions& options);
// Key map value bits.
inline constexpr std::uint16_t kKeyFunctionMask = 0x01FF;
inline constexpr std::uint16_t kKeyContextMask = 0x7E00;
inline constexpr std::uint16_t kKeyNormal = 0x8000;

// The description file name (64-character buffer, at most 63 kept), "DESCRIPT.ION"
// until SETDOS /D or the start-up copy of DescriptionName changes it.
std::string_view DescriptionFileName();
void SetDescriptionFileName(std::string_view name);

// ExpansionFlags bits (SETDOS /X): a set bit switches the feature off.
enum ExpansionBit : std::uint8_t {
  kNoAliases = 0x01,
  kNoNestedAliases = 0x02,
  kNoVariables = 0x04,
  kNoNestedVariables = 0x08,
  kNoCompound = 0x10,
  kNoRedirection = 0x20,
  kNoQuotes = 0x40,
  kNoEscapes = 0x80,
};

}  // namespace kesh
