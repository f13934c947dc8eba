// The recognition library's thread limit holds whatever the environment the program started in.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Returns the command's standard output, gathered in pieces of up to 255 characters, or an empty
// string when no pipe could be opened.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
  pclose(pipe);
  return out;
}

TEST(OcrThreadLimit, HoldsFromTheStartWhateverTheEnvironment) {
  const std::string probe = ORVANE_THREAD_LIMIT_PROBE;
  const struct {
    const char* env;
    const char* expected;
  } cases[] = {
      {"env -u OMP_THREAD_LIMIT", "1 a 'b c'\n"},
      {"env OMP_THREAD_LIMIT=8", "1 a 'b c'\n"},
      {"env OMP_THREAD_LIMIT=1", "1 a 'b c'\n"},
  };
  for (const auto& c : cases) {
    // The shell takes off the double quotes but keeps the single ones inside them, so the probe
    // gets two arguments, a and 'b c', and must print both unchanged after the limit.
    EXPECT_EQ(run(std::string(c.env) + " " + probe + " a \"'b c'\""), c.expected) << c.env;
  }
}

}  // namespace
