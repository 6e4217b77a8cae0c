// The help book HELP opens at a topic: the manual page kesh(1) through man
// when both are there, else the plain-text book of the build through LIST.
#pragma once
#include <string_view>

namespace kesh {

// The book as the HelpBook setting names it: "KESH+CMDREF" (the default) is
// the shell's own book; another name is a plain-text file, a manual page
// source ("name.1") or the name of a manual page. Opens it at topic (the
// start when the topic is empty or not found) and returns the result, or -1
// when there is no such book or nothing to show it with.
int OpenHelpBook(std::string_view book, std::string_view topic);

}  // namespace kesh
