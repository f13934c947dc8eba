#pragma once
// Deadlines of the C++ tests. Each wait names its budget as measured on an idle machine;
// scaled() stretches it by ORVANE_NATIVE_TIME_SCALE (else ORVANE_TIME_SCALE, else 5), so a
// machine busy with other builds gets room and no test asserts less. Any thread.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace orvane::testing {

inline double time_scale() {
  static const double scale = [] {
    for (const char* name : {"ORVANE_NATIVE_TIME_SCALE", "ORVANE_TIME_SCALE"}) {
      const char* text = std::getenv(name);
      if (text == nullptr || *text == '\0') continue;
      char* end = nullptr;
      const double value = std::strtod(text, &end);
      if (end != text && *end == '\0' && value >= 1.0 && value <= 100.0) return value;
    }
    return 5.0;
  }();
  return scale;
}

// The budget stretched by the suite's scale.
template <class Rep, class Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> budget) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(budget);
  return std::chrono::milliseconds(static_cast<long long>(ms.count() * time_scale()));
}

// Polls `done` until it holds or the scaled budget runs out; says whether it held.
template <class Done, class Rep, class Period>
bool eventually(Done done, std::chrono::duration<Rep, Period> budget,
                std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + scaled(budget);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(every);
  }
  return true;
}

// A bounded observation that nothing more happens: not a wait for a condition, so it is not
// scaled. Name what is watched at the call.
template <class Rep, class Period>
void quiet_period(std::chrono::duration<Rep, Period> span) {
  std::this_thread::sleep_for(span);
}

}  // namespace orvane::testing
