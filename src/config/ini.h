// The INI file and directives.
#pragma once
#include <string>
#include <string_view>

#include "config/options.h"

namespace kesh {

void SetDefaults(SessionOptions& options);
// 0, or -1 when the file cannot be opened.
int LoadIniFile(std::string_view name);
// 0 applied or ignored; 1 with message set; negative for a section header.
int ApplyDirective(std::string_view line, SessionOptions& options, unsigned skipSections,
                   std::string& message);
// Default INI search at start-up (no INI file loaded yet).
void LoadDefaultIniFile();
bool IniFileLoaded();

}  // namespace kesh
