// The command history and the directory lists (directory history and the
// PUSHD stack): storing, dropping the oldest entries, and recall navigation.
// Positions are byte offsets into a list; kNoEntry stands for none.
#pragma once
#include <cstddef>
#include <string_view>

namespace kesh {

struct StringList;

inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// The recall position of this shell, kept from one command line to the next:
// kNoEntry, the start of the history entry last recalled, or that start plus
// one (the recalled entry was run again unchanged, so it is not stored again).
std::size_t& RecallPosition();

// Stores a line typed at the prompt in HistoryList (HistMin, "@" lines, blank
// lines and lines that can never fit are left out; the oldest lines make room).
void AddToHistory(std::string_view line);
// The same rules over any list (its size is the history size); recall is the
// recall position to honour and clear. True when the line was stored.
bool AddToHistory(StringList& list, std::string_view line, std::size_t histMin, std::size_t& recall);
// The HistoryFile setting: a global history that this shell creates starts
// with the file's newest lines that fit (the file is cut to them), and every
// line AddToHistory stores is appended to the file.
void LoadHistoryFile(StringList& list);

// Previous and next entry with wrap-around (see RecallPosition for what a
// position may be); kNoEntry when the list is empty.
std::size_t PreviousEntry(const StringList& list, std::size_t position);
std::size_t NextEntry(const StringList& list, std::size_t position);
// The entry's text at position (an entry start), empty past the end.
std::string_view EntryAt(const StringList& list, std::size_t position);
// Does the entry at position begin with prefix (A to Z without regard to case)?
bool EntryMatches(const StringList& list, std::size_t position, std::string_view prefix);
// Removes the entry that contains position.
void DeleteEntry(StringList& list, std::size_t position);

// Appends a directory to a directory list: the directory history (a
// ListKind::Directories list, where it stands once, case ignored) or the
// PUSHD stack. The list's size is its limit; the oldest entries make room.
void AddToDirList(StringList& list, std::string_view directory);
// The PUSHD stack: 256 bytes in the shell's own data.
StringList& PushdStack();

}  // namespace kesh
