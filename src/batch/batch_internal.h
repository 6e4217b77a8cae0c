// Helpers shared by the batch commands.
#pragma once
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "core/shell.h"
#include "text/command_text.h"
#include "text/ascii.h"

namespace kesh {

// SETLOCAL and ENDLOCAL: environment, aliases and directory of the frame.
void SaveLocalState(BatchFrame& frame);
int RestoreLocalState(BatchFrame& frame);

}  // namespace kesh
