/*
 * Checks the command gate and the table behind it by sending calls through handle_command_call, as
 * a page's call would go, and comparing the answers, often down to the exact error text. The
 * helper `call` wraps a name and a payload and waits a bounded time, so a command that gives no
 * answer fails the test instead of hanging it. Other tests read the table and the argument reader
 * directly.
 */
#include "src/commands/command_gate.h"
#include "tests/bridge/call_helpers.h"

#include <gtest/gtest.h>

#include <set>

namespace orvane {
namespace {

using testing::answer_of;

std::optional<CommandResult> call(const std::string& name, CommandPayload payload) {
  // The call lives here until answer_of returns, so the handler's reference to it holds while the
  // answer is awaited.
  CommandCall c{name, std::move(payload)};
  return answer_of(name, [&](const Responder& r) { handle_command_call(c, r); });
}

TEST(CommandGate, RefusesNamesOutsideThePermittedSetExactly) {
  // Near misses of app_info in case, spacing and spelling, then an empty name and an unknown one.
  // The last has 8 letters, a NUL and an x, 10 in all; a lookup by C string would stop at the NUL
  // and let it through.
  const std::vector<std::string> names{"App_info",  "APP_INFO",    "app_info ",
                                       " app_info", "app_info\n",  "appinfo",
                                       "",          "window_size", std::string("app_info\0x", 10)};
  for (const std::string& name : names) {
    const auto answer = call(name, Json::object());
    ASSERT_TRUE(answer) << name;
    EXPECT_FALSE(answer->ok()) << name;
    EXPECT_EQ(answer->error(), "Command " + name + " not allowed by ACL");
  }
}

TEST(CommandGate, ANameLongerThanAnyCommandIsNotEchoed) {
  // 10 << 20 is 10,485,760 characters. The name is left out of the error, which leaves two spaces
  // where it would have stood.
  const auto answer = call(std::string(10 << 20, 'x'), Json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(), "Command  not allowed by ACL");
}

TEST(CommandGate, EventCommandsAnswerNull) {
  for (const char* name : {"event_emit", "event_emit_to", "event_listen", "event_unlisten"}) {
    const auto answer = call(name, Json::object());
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok()) << name;
    EXPECT_TRUE(answer->value().is_null()) << name;
  }
}

TEST(CommandTable, HoldsTheThirtyTwoNamesAndTheThirteenAsyncOnes) {
  // open_external answers once the launch has ended, which the main loop reports.
  const std::set<std::string_view> async_names{
      "vault_unlock",      "vault_set_lock",     "session_sign_in",   "session_access_token",
      "session_sign_out",  "read_text",          "notify_permission", "notify_status",
      "reminders_pending", "reminders_schedule", "update_check",      "update_install",
      "open_external"};
  std::set<std::string_view> names;
  for (const CommandEntry& entry : command_table()) {
    names.insert(entry.name);
    // This works both ways: a table entry that is async but not listed fails, and so does a listed
    // one that is not async.
    EXPECT_EQ(entry.run == CommandRun::async, async_names.count(entry.name) == 1) << entry.name;
    EXPECT_TRUE(is_permitted_command(entry.name));
    // The upper bound of 25 is the length of reminders_clear_delivered.
    EXPECT_GE(entry.name.size(), 6u);
    EXPECT_LE(entry.name.size(), 25u);
  }
  // The set counts a repeated name once, so duplicates cannot make up the 32.
  EXPECT_EQ(names.size(), 32u);
}

// One call that must fail on its arguments, with the complete error text expected for it.
struct ArgCase {
  const char* command;
  CommandPayload payload;
  std::string error;
};

TEST(CommandTable, ArgumentErrorsNameTheFirstFailingKey) {
  const BytesPayload bytes{1, 2, 3};
  // The first failing key is the one reported: vault_seal with a number as label and no plain
  // complains of plain, not of the label. A bytes payload has no keys and gets a text of its own,
  // while an empty array reads like an object without the key. A wrong element is reported under
  // the name of its list, as with the 7 in identifiers.
  const std::vector<ArgCase> cases{
      {"vault_set_lock", Json{{"reason", "x"}}, "command vault_set_lock missing required key on"},
      {"vault_set_lock", Json{{"on", "true"}, {"reason", "x"}},
       "invalid args `on` for command `vault_set_lock`: invalid type: string \"true\", expected a "
       "boolean"},
      {"vault_set_lock", Json{{"on", true}}, "command vault_set_lock missing required key reason"},
      {"vault_seal", Json{{"plain", nullptr}, {"label", "l"}},
       "invalid args `plain` for command `vault_seal`: invalid type: null, expected a string"},
      {"vault_seal", Json{{"label", 5}}, "command vault_seal missing required key plain"},
      {"vault_open", bytes,
       "command vault_open expected a value for key blob but the IPC call used a bytes payload"},
      {"open_external", Json{{"url", 1.5}},
       "invalid args `url` for command `open_external`: invalid type: floating point `1.5`, "
       "expected a string"},
      {"open_external", Json::array(), "command open_external missing required key url"},
      {"reminders_setup", Json{{"done", "d"}, {"hour", "h"}},
       "command reminders_setup missing required key tomorrow"},
      {"reminders_cancel", Json{{"identifiers", Json::array({"a", 7})}},
       "invalid args `identifiers` for command `reminders_cancel`: invalid type: integer `7`, "
       "expected a string"},
      {"reminders_clear_delivered", Json{{"reminderIds", "a"}},
       "invalid args `reminderIds` for command `reminders_clear_delivered`: invalid type: string "
       "\"a\", expected a sequence"},
      {"reminders_schedule", Json{{"items", Json::object()}},
       "invalid args `items` for command `reminders_schedule`: invalid type: map, expected a "
       "sequence"},
      {"session_access_token", Json{{"force", "yes"}},
       "invalid args `force` for command `session_access_token`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"session_access_token", bytes,
       "command session_access_token expected a value for key force but the IPC call used a "
       "bytes payload"},
      {"read_text", Json::object(), "command read_text missing required key imageBase64"},
      {"save_download", Json{{"name", "n"}, {"dataBase64", false}},
       "invalid args `dataBase64` for command `save_download`: invalid type: boolean `false`, "
       "expected a string"},
      {"app_set_settings", Json{{"patch", Json::array()}},
       "invalid args `patch` for command `app_set_settings`: invalid type: expected struct "
       "SettingsPatch"},
  };
  for (const ArgCase& c : cases) {
    const auto answer = call(c.command, c.payload);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_FALSE(answer->ok()) << c.command;
    EXPECT_EQ(answer->error(), c.error);
  }
}

TEST(CommandArgs, OptionalForceAbsentNullAndFalseReadAlike) {
  const std::vector<std::pair<Json, bool>> cases{
      {Json::object(), false},         {Json{{"force", nullptr}}, false},
      {Json{{"force", false}}, false}, {Json{{"force", true}}, true},
      {Json{{"other", true}}, false},
  };
  for (const auto& [payload, expected] : cases) {
    const CommandCall c{"session_access_token", payload};
    // The result has two layers: whether the argument could be read, then its value. A plain false
    // must still pass the first check.
    const auto force = CommandArgs(c).optional_boolean("force");
    ASSERT_TRUE(force) << payload.dump();
    EXPECT_EQ(*force, expected) << payload.dump();
  }
  // Through the table the three spellings of "no force" get one and the same answer.
  std::set<std::string> answers;
  for (const Json& payload : {Json::object(), Json{{"force", nullptr}}, Json{{"force", false}}}) {
    const auto answer = call("session_access_token", payload);
    ASSERT_TRUE(answer);
    // The "!" keeps an error apart from a success with the same text. What the answer says does
    // not matter here, just that all three are equal.
    answers.insert(answer->ok() ? answer->value().dump() : "!" + answer->error());
  }
  EXPECT_EQ(answers.size(), 1u);
}

TEST(CommandTable, CommandsWithoutKeysIgnoreThePayload) {
  for (CommandPayload payload : {CommandPayload(Json{{"x", 1}}), CommandPayload(BytesPayload{9}),
                                 CommandPayload(Json("text"))}) {
    const auto answer = call("vault_status", payload);
    ASSERT_TRUE(answer);
    // Argument errors such as "missing required key" contain this word. The command itself may
    // succeed or fail here; the test asks just that no failure is about a key.
    EXPECT_EQ(answer->error().find("key"), std::string::npos) << answer->error();
  }
}

}  // namespace
}  // namespace orvane
