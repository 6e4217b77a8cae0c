// FindLabel: the search for a label line from the top of the batch file.
#include <string>

#include "batch/batch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "text/ascii.h"

namespace kesh {
namespace {

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The label of a line, or nothing: after leading blanks a ":" not followed by
// a second ":", then blanks and "=" skipped, trailing blanks and commas dropped.
std::optional<std::string_view> LabelOfLine(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != ':') return std::nullopt;
  if (i + 1 < line.size() && line[i + 1] == ':') return std::nullopt;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '=')) ++i;
  std::string_view rest = line.substr(i);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == ',')) rest.remove_suffix(1);
  return rest;
}

bool LabelMatches(std::string_view label, std::string_view rest) {
  if (rest.size() < label.size()) return false;
  for (std::size_t i = 0; i < label.size(); ++i)
    if (Up(label[i]) != Up(rest[i])) return false;
  return rest.size() == label.size() || rest[label.size()] == ' ' || rest[label.size()] == '\t';
}

// Whether the labels found before still hold for the frame's text: always
// for a memory image, which does not change while it is held; for a file on
// disk while it is the same file with the same size and modification time
// (else they are dropped and gathered again).
bool LabelsStillHold(BatchFrame& frame) {
  if (frame.handle == kMemoryImageHandle) return frame.image.has_value();
  if (frame.handle < 0) return false;
  const std::optional<os::FileVersion> version = os::VersionOfHandle(frame.handle);
  if (!version) return false;
  if (frame.labelsVersion != version) {
    frame.labels.clear();
    frame.labelsVersion = version;
  }
  return true;
}

}  // namespace

int FindLabel(std::string_view labelText, bool report) {
  std::string label(labelText);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.pop_back();
  while (!label.empty() && (label.front() == ' ' || label.front() == '\t')) label.erase(0, 1);
  if (label.empty()) return 1;
  if (!ReopenBatchFile()) return BlockExit;
  BatchFrame& frame = CurrentFrame();
  const std::uint16_t lineOfCommand = frame.line;
  frame.position = 0;
  frame.line = 0;
  if (label.front() == ':') label.erase(0, 1);
  while (!label.empty() && std::string_view("+=:[/").find(label.back()) != std::string_view::npos) label.pop_back();
  // A label is searched once; a GOTO in a loop then costs one lookup instead
  // of a read of every line above the label.
  const bool indexed = LabelsStillHold(frame);
  std::string key;
  if (indexed) {
    key = UpperCopy(label);
    if (const auto found = frame.labels.find(key); found != frame.labels.end()) {
      frame.position = found->second.first;
      frame.line = found->second.second;
      return 0;
    }
  }
  std::string line;
  while (ReadBatchLine(line) != 0) {
    ++frame.line;
    if (std::optional<std::string_view> rest = LabelOfLine(line); rest && LabelMatches(label, *rest)) {
      if (indexed) frame.labels.emplace(std::move(key), std::pair{frame.position, frame.line});
      return 0;
    }
  }
  // The file stays at its end; the message names the line that asked.
  const std::uint16_t searched = frame.line;
  frame.line = lineOfCommand;
  const int rc = report ? ReportError(kLabelNotFound, label) : 2;
  frame.line = searched;
  return rc;
}

}  // namespace kesh
