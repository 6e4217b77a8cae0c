// Internal variables (%_name).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesh {

// Value of an internal variable (name without "%", beginning with "_"), or
// nothing when the name is not one (reserved names give nothing too).
std::optional<std::string> GetInternalVariable(std::string_view name);

// Colour names by colour number 0 to 15 (also read by the colour parser).
inline constexpr std::array<std::string_view, 16> kColourNames = {
    "Bla",     "Blu",     "Gre",     "Cya",     "Red",     "Mag",     "Yel",     "Whi",
    "Bri Bla", "Bri Blu", "Bri Gre", "Bri Cya", "Bri Red", "Bri Mag", "Bri Yel", "Bri Whi"};

// The colour names _fg and _bg give for a screen attribute. fourBit: bright
// backgrounds are in use (or a windowed session), so the high bit of each
// nibble means bright; otherwise bit 7 is blink.
std::string ForegroundName(std::uint8_t attribute, bool fourBit);
std::string BackgroundName(std::uint8_t attribute, bool fourBit);

}  // namespace kesh
