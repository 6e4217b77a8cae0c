// The LIST viewer: one file (or the spooled pipe) full screen with its status
// line, keys, search, go-to and printing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filecmds/text_search.h"
#include "os/console.h"
#include "screen/list_buffer.h"
#include "screen/list_lines.h"

namespace kesh {

enum ListModeBits : std::uint8_t {
  kListAttributes = 0x01,
  kListStrip = 0x02,
  kListStdin = 0x04,
  kListWrap = 0x08,
  kListHex = 0x10,
};

// What the viewer asks the command to do next.
enum class ViewEnd { NextFile, PreviousFile };

// Kept across the files of one LIST command.
struct ListSession {
  std::uint8_t mode = 0;
  ListBuffer buffer;
  TextSearch search;
  std::string searchText;
  bool searchReady = false;
  bool first = true;         // the first file: B beeps
  std::int64_t startAt = 0;  // where the view opens: the start of a line
};

class ListView {
 public:
  using Row = std::vector<os::Cell>;

  ListView(ListSession& session, os::Handle file, const std::string& name, bool isPipe);
  ViewEnd Run();

 private:
  void ApplyMode();
  int TextRows() const;
  Row StatusRow(std::string_view middle = {}) const;
  Row TextRow(std::int64_t& at);
  // Sends what of rows (from row 0) the screen does not show yet.
  void Show(const std::vector<Row>& rows);
  void DrawStatus(std::string_view middle = {});
  void ShowWait();
  void ScrollText(int lines);
  void Redraw();
  void Home();
  void End();
  bool LineAfter(std::int64_t from, int count, std::int64_t& out);
  bool Forward(int count);
  bool Back(int count);
  void MoveTo(std::int64_t offset);
  void SwitchMode(std::uint8_t bit);
  int ReadViewerKey();
  bool Move(int key);
  bool Covering(int key);
  // The keys with popups (list_prompts.cpp); false beeps.
  bool Find(bool ask);
  void GoTo();
  bool Information();
  bool Help();
  bool PrintFile();
  bool EscPressed();

  ListSession& session_;
  ListBuffer& buffer_;
  LineRules rules_;
  ListLines lines_;
  std::string name_;
  bool isPipe_;
  std::int64_t top_ = 0;
  unsigned long topLine_ = 0;
  bool lineKnown_ = true;
  int left_ = 0;
  std::uint8_t textColour_ = 7, statusColour_ = 0x70;
  bool whole_ = true;  // the next redraw sends every cell (the shadow may be wrong)
};

// A key from the keyboard (raw mode), for the viewer's prompts and boxes.
int ListWaitKey();

// Opens a file for the viewer: a directory, FIFO or socket is refused before
// the open (which would wait for a writer). 0 or the system error.
int OpenForViewing(const std::string& name, os::Handle& handle);

// Shows the open file; name is what the status line and the header show.
ViewEnd ViewFile(ListSession& session, os::Handle file, const std::string& name, bool isPipe);
// The viewer on one file, opened at the line that starts at offset (HELP's
// book); 0, or 2 after reporting that the file cannot be opened.
int ListFileAt(const std::string& name, std::int64_t offset);

}  // namespace kesh
