#include "src/commands/text_args.h"

#include "src/session/secret_text.h"

namespace orvane {

CommandResult run_with_two_texts(const CommandArgs& args, std::string_view first,
                                 std::string_view second, TwoTextBody body) {
  Result<std::string> a = args.text(first);
  if (!a) return a.status();
  WipeOnExit wipe_first(*a);
  Result<std::string> b = args.text(second);
  if (!b) return b.status();
  WipeOnExit wipe_second(*b);
  // The answer is whole before the wipes run, and no body keeps a reference to its texts.
  return body(*a, *b);
}

}  // namespace orvane
