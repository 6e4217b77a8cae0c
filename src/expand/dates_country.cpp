// The country information the shell uses. The system's part comes from the
// process's locale and environment, which do not change while it runs, so it
// is read once; the AmPm setting is applied again before each command.
#include "config/options.h"
#include "expand/dates.h"

namespace kesh {
namespace {

enum AmPmChoice : std::uint8_t { kAmPmAuto = 0, kAmPmYes = 1, kAmPmNo = 2 };

struct CountryState {
  os::CountryInfo info;
  bool twelveHour = false;
  int codePage = 1208;
  bool loaded = false;
};

CountryState& State() {
  static CountryState state;
  return state;
}

void ApplyAmPm(CountryState& state) {
  switch (Options().AmPm) {
    case kAmPmYes: state.twelveHour = true; break;
    case kAmPmNo: state.twelveHour = false; break;
    default: state.twelveHour = !state.info.clock24; break;
  }
}

void Load(CountryState& state) {
  state.info = os::ReadCountryInfo();
  state.loaded = true;
  ApplyAmPm(state);
}

CountryState& Loaded() {
  CountryState& state = State();
  if (!state.loaded) Load(state);
  return state;
}

}  // namespace

const os::CountryInfo& Country() { return Loaded().info; }

void RefreshCountryInfo() { ApplyAmPm(Loaded()); }

void ReloadCountryInfo() { Load(State()); }

bool TwelveHourClock() { return Loaded().twelveHour; }

int CurrentCodePage() { return State().codePage; }

void SetCurrentCodePage(int codePage) { State().codePage = codePage; }

std::string_view DateOrderName(int dateOrder) {
  switch (dateOrder) {
    case 1: return "dd-mm-yy";
    case 2: return "yy-mm-dd";
    default: return "mm-dd-yy";
  }
}

}  // namespace kesh
