// Recognition stays on the reader's one worker thread whatever OpenMP settings the program
// started with: the runtime reads them as it loads, before anything of ours runs, and a team
// of its own spins on every core while it waits (minutes per photo on a busy machine).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
  pclose(pipe);
  return out;
}

TEST(OcrReaderThreads, RecognitionAddsOnlyTheWorkerWhateverTheEnvironment) {
  const char* environments[] = {
      "env -u OMP_THREAD_LIMIT -u OMP_NUM_THREADS -u OMP_MAX_ACTIVE_LEVELS",
      "env OMP_THREAD_LIMIT=8 OMP_NUM_THREADS=8",
      "env OMP_MAX_ACTIVE_LEVELS=4 OMP_NESTED=true OMP_DYNAMIC=false",
  };
  for (const char* env : environments) {
    int threads = -1;
    size_t text_bytes = 0;
    const std::string out = run(std::string(env) + " " + ORVANE_READER_THREADS_PROBE);
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %zu", &threads, &text_bytes), 2) << env << ": " << out;
    EXPECT_EQ(threads, 1) << env;
    EXPECT_GT(text_bytes, 20u) << env;  // the page was really read
  }
}

}  // namespace
