// Pins the country settings for one test and puts the previous ones back.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "expand/dates.h"

namespace kesh::testing {

// Objects can nest, since each one saves the value the one before it set and they are destroyed in
// reverse order. Copying is deleted because a copy would restore the variable a second time.
class ScopedCountry {
 public:
  explicit ScopedCountry(const std::string& settings) {
    // The text is copied at once, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("KESH_COUNTRY")) saved_ = old;
    ::setenv("KESH_COUNTRY", settings.c_str(), 1);
    ReloadCountryInfo();
  }
  ~ScopedCountry() {
    // An empty optional means the variable was not set before, which is different from set to
    // empty text.
    if (saved_)
      ::setenv("KESH_COUNTRY", saved_->c_str(), 1);
    else
      ::unsetenv("KESH_COUNTRY");
    ReloadCountryInfo();
  }
  ScopedCountry(const ScopedCountry&) = delete;
  ScopedCountry& operator=(const ScopedCountry&) = delete;

 private:
  std::optional<std::string> saved_;
};

inline constexpr const char* kUnitedStates = "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12";
inline constexpr const char* kGermany = "country=49;order=dmy;date=.;time=:;decimal=,;thousands=.;clock=24";
inline constexpr const char* kJapan = "country=81;order=ymd;date=-;time=:;decimal=.;thousands=,;clock=24";

}  // namespace kesh::testing
