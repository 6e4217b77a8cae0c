// File descriptions: one line per described entry in a hidden text file of
// the entries' directory (DESCRIPT.ION, or the DescriptionName setting). Lines
// are the name (in double quotes when it holds a blank), one blank and the
// description; a Ctrl+D in a description starts data of other programs, which
// is kept but never shown. Rewrites go through a temporary file renamed over
// the old one under a lock of the directory, so a crash leaves the old file or
// the new one whole and two shells describing at once lose nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesh {

inline constexpr std::size_t kDescriptionShown = 512;  // longest description read for a listing
inline constexpr std::size_t kDescriptionRead = 511;   // longest description a plain read gives

struct Description {
  std::string name;  // name part only, as written in the file
  std::string text;  // as shown: leading blanks dropped, up to a line end, Ctrl+D or Ctrl+Z
};

// The description file of a directory (a shell name, with or without a final backslash).
std::string DescriptionFilePath(std::string_view directory);
// Every line of a directory's description file that carries a description, in
// file order (names compare without regard to case; the first line with a name
// counts). A missing file gives none. 0 or a system error.
int ReadDescriptions(std::string_view directory, std::vector<Description>& out,
                     std::size_t maxLength = kDescriptionShown);
// The description of a name among those read; nullptr when it has none.
const Description* FindDescription(const std::vector<Description>& list, std::string_view name);

enum DescriptionFlags : std::uint8_t {
  kDescRead = 0x01,     // read the source entry's description from its directory's file
  kDescWrite = 0x02,    // rewrite the target directory's file
  kDescReplace = 0x04,  // text is the source entry's new description
  kDescPurge = 0x10,    // drop the lines of entries that no longer exist
  kDescAlways = 0x20,   // work even when the Descriptions setting is No
};
// Calls in use: 0x03 after a copied, moved or renamed file (source gives its
// description to the target, whose full name is text); 0x13 for a renamed
// directory; 0x10 to purge the directory of text (a name in it); 0x21 to read
// the description of source into text; 0x37 to set source's description to text.
// Returns 0, a system error of the description file, or 2 when memory is short.
int UpdateDescriptions(std::string_view source, std::string& text, std::uint8_t flags);

}  // namespace kesh
