// The kind of display the terminal offers, in the terms of the video system:
// the adapter type (0 mono ... 3 vga ...) and whether the display is monochrome.
#pragma once

namespace kesh::os {

int VideoAdapterType();
bool MonochromeDisplay();

}  // namespace kesh::os
