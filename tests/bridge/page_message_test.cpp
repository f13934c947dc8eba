// Both halves of a page call without a web view: the bridge script runs in a bare JavaScript
// context whose message channel only records what is posted, and the host reads those messages
// (or raw ones, as a page without the bridge might post) with the same reader the message
// handler uses.
#include "src/core/page_message.h"
#include "src/commands/command_gate.h"
#include "src/core/bridge_script.h"
#include "src/settings/settings.h"
#include "tests/bridge/call_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvane {
namespace {

// Drops the one reference a Value owns, which suits the JavaScriptCore calls here that return a
// new reference to their caller.
struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Value = std::unique_ptr<JSCValue, Unref>;

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A context standing in for the page: `top` and `window` are the global object, and the
// channel keeps each posted message with the functions that settle its promise.
class PageContext {
 public:
  // The globals and the channel are set up before the bridge script runs, so whatever it looks up
  // while loading is already there. A promise's executor runs at once, so `__posted` and
  // `__settle` grow together and one index serves both.
  PageContext() : context_(jsc_context_new()) {
    eval(R"JS(
      globalThis.window = globalThis;
      globalThis.top = globalThis;
      globalThis.__posted = [];
      globalThis.__settle = [];
      globalThis.__results = [];
      globalThis.webkit = { messageHandlers: { orvane: { postMessage(message) {
        __posted.push(message);
        return new Promise((resolve, reject) => __settle.push({ resolve, reject }));
      } } } };
    )JS");
    eval(bridge_script("test-key", "https://api.example", "https://site.example"));
  }
  ~PageContext() { g_object_unref(context_); }
  // The context reference is released in the destructor, so a copy would release it twice.
  PageContext(const PageContext&) = delete;
  PageContext& operator=(const PageContext&) = delete;

  JSCContext* context() const { return context_; }

  // Evaluates `js` in the page and fails the test if it throws. The failure text is built only
  // when the comparison fails, so the exception is not null when its message is read.
  Value eval(const std::string& js) {
    // An exception left by an earlier call would otherwise be blamed on this script.
    jsc_context_clear_exception(context_);
    Value value(jsc_context_evaluate(context_, js.c_str(), static_cast<gssize>(js.size())));
    JSCException* exception = jsc_context_get_exception(context_);
    EXPECT_EQ(exception, nullptr) << jsc_exception_get_message(exception) << "\n" << js;
    // The context owns the exception, so it is cleared only after its message has been read.
    jsc_context_clear_exception(context_);
    return value;
  }

  std::string json(const std::string& js) {
    Value value = eval(js);
    char* text = jsc_value_to_json(value.get(), 0);
    // A value with no JSON text gives a null pointer here, which must not reach std::string.
    std::string out = text ? text : "<none>";
    g_free(text);
    return out;
  }

  // Starts __ORVANE_BRIDGE__.invoke with the two expressions; returns the call's index.
  int invoke(const std::string& cmd, const std::string& args) {
    // Both expressions are pasted in as source, so a command name needs its own quotes, as in
    // 'vault_seal'. The slot is pushed as null first, which fixes the index before the promise
    // settles; the callbacks run later as promise jobs and fill that slot.
    Value index = eval(
        "(() => { const i = __results.length; __results.push(null);"
        "  __ORVANE_BRIDGE__.invoke(" +
        cmd + ", " + args +
        ").then((value) => { __results[i] = { value }; },"
        "        (error) => { __results[i] = { error }; });"
        "  return i; })()");
    return jsc_value_to_int32(index.get());
  }

  // How call `index` settled, as JSON text: {"value":...}, {"error":...}, or null while open.
  std::string outcome(int index) { return json("__results[" + std::to_string(index) + "]"); }

  int posted_count() { return jsc_value_to_int32(eval("__posted.length").get()); }
  Value posted(int index) { return eval("__posted[" + std::to_string(index) + "]"); }

  // Settles the promise of posted message `index` with the host's reply for `result`.
  void reply(int index, const CommandResult& result) {
    // A failure also goes through `resolve`, not `reject`: the reply value itself says which it
    // is, and the bridge turns it into a rejection for the page's caller.
    Value resolve = eval("__settle[" + std::to_string(index) + "].resolve");
    Value reply(page_reply_value(context_, result));
    // The arguments are pairs of type and value ended by G_TYPE_NONE, which must stay last. The
    // call returns a new reference even when the result is of no use, so it is held to be
    // released.
    Value ignored(jsc_value_function_call(resolve.get(), JSC_TYPE_VALUE, reply.get(), G_TYPE_NONE));
  }

 private:
  JSCContext* context_;
};

// The texts under `keys` as the command reads them, or the answer that ends the call.
Json read_texts(const CommandCall& call, std::initializer_list<const char*> keys) {
  Json texts = Json::array();
  for (const char* key : keys) {
    const auto text = CommandArgs(call).text(key);
    // The error text is returned in place of the array, so a comparison with the expected array
    // fails and prints the reason.
    if (!text) return text.error();
    texts.push_back(*text);
  }
  return texts;
}

struct WellFormedCase {
  std::string command;
  std::string args;  // a JavaScript expression
  // Reads the arguments from the call without running the command, so the test sees what a body
  // would be given.
  std::function<Json(const CommandCall&)> read;
  Json expected;
};

TEST(PageBridgeArguments, LoneSurrogatesReachTheBodyAsWellFormedText) {
  const std::string fffd = kReplacement;
  const std::vector<WellFormedCase> cases{
      {"vault_seal", R"({ plain: 'cut \uD83D', label: '\uDE00 label' })",
       [](const CommandCall& c) {
         return read_texts(c, {"plain", "label"});
       },
       Json::array({"cut " + fffd, fffd + " label"})},
      {"vault_open", R"({ blob: 'qxs1.\uDC00\uD800', label: 'whole \uD83D\uDE00' })",
       [](const CommandCall& c) {
         return read_texts(c, {"blob", "label"});
       },
       Json::array({"qxs1." + fffd + fffd, "whole \xF0\x9F\x98\x80"})},
      {"app_set_settings", R"({ patch: { channel: 'be\uD800ta', installOnQuit: true } })",
       [](const CommandCall& c) -> Json {
         const auto patch = CommandArgs(c).read<SettingsPatch>("patch", parse_settings_patch);
         if (!patch) return patch.error();
         return (*patch).channel.value_or("<none>");
       },
       "be" + fffd + "ta"},
      {"reminders_setup", R"({ done: '\uD83D', hour: '\uDE00\uD83D', tomorrow: 'ok' })",
       [](const CommandCall& c) {
         return read_texts(c, {"done", "hour", "tomorrow"});
       },
       Json::array({fffd, fffd + fffd, "ok"})},
      // Inside arrays and objects, and in keys too.
      {"reminders_schedule", R"({ items: [{ ['ti\uD800tle']: ['x\uDC00', { y: '\uD83D' }] }] })",
       [](const CommandCall& c) -> Json {
         const auto items = CommandArgs(c).array("items");
         if (!items) return items.error();
         return *items;
       },
       Json::array({Json{{"ti" + fffd + "tle", Json::array({"x" + fffd, Json{{"y", fffd}}})}}})},
  };
  for (const WellFormedCase& c : cases) {
    // A new page for each case starts with empty lists, so message 0 belongs to this case.
    PageContext page;
    page.invoke("'" + c.command + "'", c.args);
    ASSERT_EQ(page.posted_count(), 1) << c.command;
    const CommandCall call = read_page_call(page.posted(0).get());
    EXPECT_EQ(call.name, c.command);
    EXPECT_EQ(c.read(call), c.expected) << c.command;
  }
}

struct RefusedCase {
  std::string cmd;   // a JavaScript expression
  std::string args;  // a JavaScript expression
  // The start of the expected error, not necessarily all of it, since the engine may add words of
  // its own.
  std::string error;
};

TEST(PageBridgeArguments, ArgumentsThatAreNotJsonDataAreRefusedAtOnce) {
  const std::string seal_plain = "invalid args `plain` for command `vault_seal`: ";
  // A key inside the arguments is named by its outermost name, so a symbol deep in `items` is
  // reported against `items`. A command that is not a string leaves the name empty, hence the two
  // spaces in "Command  not allowed". The array of 65537 bytes is one past the limit, and the
  // 100000 nested arrays are built in a loop to avoid a source text that deep.
  const std::vector<RefusedCase> cases{
      {"'vault_seal'", "{ plain: () => 1, label: 'l' }",
       seal_plain + "invalid type: function, expected a JSON value"},
      {"'vault_seal'", "{ plain: Symbol('s'), label: 'l' }",
       seal_plain + "invalid type: symbol, expected a JSON value"},
      {"'vault_seal'", "{ plain: 10n, label: 'l' }",
       seal_plain + "invalid type: bigint, expected a JSON value"},
      {"'reminders_schedule'", "{ items: [{ id: 'a' }, [Symbol.iterator]] }",
       "invalid args `items` for command `reminders_schedule`: invalid type: symbol, expected a "
       "JSON value"},
      {"'vault_seal'",
       "(() => { const deep = []; let at = deep;"
       "  for (let i = 0; i < 100000; i += 1) { const next = []; at.push(next); at = next; }"
       "  return { label: 'l', plain: deep }; })()",
       seal_plain + "recursion limit exceeded"},
      {"'vault_seal'", "(() => { const args = { label: 'l' }; args.plain = args; return args; })()",
       seal_plain + "cyclic structure"},
      {"'app_set_settings'",
       "(() => { const patch = { channel: 'beta', more: [] }; patch.more.push({ patch });"
       "  return { patch }; })()",
       "invalid args `patch` for command `app_set_settings`: cyclic structure"},
      {"'vault_seal'", "{ get plain() { throw new Error('no plain today'); }, label: 'l' }",
       seal_plain + "no plain today"},
      {"'vault_seal'",
       "(() => { const p = Proxy.revocable({}, {}); p.revoke(); return { plain: p.proxy }; })()",
       seal_plain},  // the engine's own message follows
      {"'app_info'", "() => 0",
       "invalid args `` for command `app_info`: invalid type: function, expected a JSON value"},
      {"({ toString: () => 'app_info' })", "{}", "Command  not allowed by ACL"},
      {"Symbol('app_info')", "{}", "Command  not allowed by ACL"},
      // Refused by their size before anything is converted, and never echoed.
      {"'x'.repeat(10 << 20)", "{}", "Command  not allowed by ACL"},
      {"'vault_seal'", "new ArrayBuffer(10 << 20)",
       "invalid args `bytes` for command `vault_seal`: more than 65536 bytes"},
      {"'vault_seal'", "new Uint8Array(65537)",
       "invalid args `bytes` for command `vault_seal`: more than 65536 bytes"},
  };
  for (const RefusedCase& c : cases) {
    PageContext page;
    const int call = page.invoke(c.cmd, c.args);
    // With exceptions off, bad text gives a discarded value, and a call still open gives null;
    // neither is an object, so the next check reports both.
    const Json outcome = Json::parse(page.outcome(call), nullptr, false);
    ASSERT_TRUE(outcome.is_object()) << c.cmd << " " << c.args << " has not settled";
    ASSERT_TRUE(outcome.contains("error")) << outcome.dump();
    EXPECT_EQ(outcome["error"].get<std::string>().substr(0, c.error.size()), c.error) << c.args;
    // Nothing was posted, so the refusal came from the bridge in the page and the host had no part
    // in it.
    EXPECT_EQ(page.posted_count(), 0) << c.args;
  }
}

TEST(PageBridgeArguments, AProxyIsReadAsTheDataItPresents) {
  PageContext page;
  // The target has no `label`: ownKeys lists it, the descriptor makes it enumerable and `get`
  // supplies 'l'. The descriptor has to say configurable, because a proxy may not report a
  // property its target lacks as fixed.
  const int call = page.invoke("'vault_seal'",
                               "new Proxy({ plain: 'p' }, { get: (t, k) => k === 'label' ? 'l' : "
                               "t[k], ownKeys: () => ['plain', 'label'], getOwnPropertyDescriptor:"
                               " () => ({ enumerable: true, configurable: true }) })");
  ASSERT_EQ(page.posted_count(), 1);
  EXPECT_EQ(read_texts(read_page_call(page.posted(0).get()), {"plain", "label"}),
            Json::array({"p", "l"}));
  page.reply(0, CommandResult::success("qxs1.sealed"));
  EXPECT_EQ(page.outcome(call), R"({"value":"qxs1.sealed"})");
}

TEST(PageBridgeArguments, PlainDataIsPostedAsGiven) {
  PageContext page;
  page.invoke("'reminders_schedule'",
              "{ items: [{ id: 'a', at: 1.5, n: -3, on: true, none: null, gone: undefined,"
              " list: [undefined, 0] }], extra: new Date(0) }");
  ASSERT_EQ(page.posted_count(), 1);
  const CommandCall call = read_page_call(page.posted(0).get());
  // These are the rules of JSON.stringify: an undefined property is dropped, an undefined list
  // entry becomes null and a date becomes its ISO text. Comparing text also checks key order,
  // since sorting would put `extra` before `items`.
  EXPECT_EQ(std::get<Json>(call.payload).dump(),
            R"({"items":[{"id":"a","at":1.5,"n":-3,"on":true,"none":null,"list":[null,0]}],)"
            R"("extra":"1970-01-01T00:00:00.000Z"})");
  // Raw bytes still travel as a list of byte values.
  page.invoke("'open_external'", "new Uint8Array([104, 116, 255])");
  ASSERT_EQ(page.posted_count(), 2);
  // std::get throws if the payload holds JSON instead, so this also checks that the bytes kept
  // their own kind.
  EXPECT_EQ(std::get<BytesPayload>(read_page_call(page.posted(1).get()).payload),
            (BytesPayload{104, 116, 255}));
}

struct ReplyCase {
  CommandResult result;
  std::string outcome;  // JSON text of what the page's promise settled with
};

TEST(PageBridgeReply, AnswersReachThePageUnchanged) {
  Json record = Json::object();
  record["version"] = "1.0.8";
  record["channel"] = "beta";
  // Texts with a zero byte are built with their length, as a plain literal would stop at that
  // byte: 11 counts a, the zero, b, two spaces, two bytes for é and four for the emoji. The stray
  // byte FF is not UTF-8 and reaches the page as U+FFFD.
  const std::vector<ReplyCase> cases{
      {CommandResult::success("qxs1.AAAA.BBBB"), R"({"value":"qxs1.AAAA.BBBB"})"},
      {CommandResult::success(std::string("a\0b \xC3\xA9 \xF0\x9F\x98\x80", 11)),
       "{\"value\":\"a\\u0000b \xC3\xA9 \xF0\x9F\x98\x80\"}"},
      {CommandResult::success(""), R"({"value":""})"},
      {CommandResult::success("bad \xFF byte"), "{\"value\":\"bad \xEF\xBF\xBD byte\"}"},
      {CommandResult::success(record), R"({"value":{"version":"1.0.8","channel":"beta"}})"},
      {CommandResult::success(), R"({"value":null})"},
      {CommandResult::success(Json::array({3, "x", true})), R"({"value":[3,"x",true]})"},
      {CommandResult::failure("open failed"), R"({"error":"open failed"})"},
      {CommandResult::failure(std::string("Command a\0b not allowed by ACL", 30)),
       R"({"error":"Command a\u0000b not allowed by ACL"})"},
  };
  for (const ReplyCase& c : cases) {
    PageContext page;
    // The call is the same for each row, so the outcome depends on the reply alone.
    const int call = page.invoke("'vault_open'", "{ blob: 'b', label: 'l' }");
    ASSERT_EQ(page.posted_count(), 1);
    page.reply(0, c.result);
    EXPECT_EQ(page.outcome(call), c.outcome);
  }
}

// Messages that did not come through the bridge, as the host receives them.
class RawMessage : public ::testing::Test {
 protected:
  CommandCall read(const std::string& js) {
    // The parentheses make a leading brace start an object; without them JavaScript would read it
    // as a block.
    Value message = page_.eval("(" + js + ")");
    return read_page_call(message.get());
  }
  // The engine's own JSON text for the same expression, used as the yardstick for what `read`
  // makes of it.
  std::string json_text_of(const std::string& js) { return page_.json("(" + js + ")"); }

  PageContext page_;
};

// A reader that stopped at the zero byte would take this name for `app_info`, a different command.
// The lengths count that byte: 8 + 1 + 1 = 10 for the name, and 8 + 10 + 19 = 37 for the whole
// answer.
TEST_F(RawMessage, NamesAreReadWithTheirFullLength) {
  const CommandCall call = read("{ cmd: 'app_info\\u0000x', args: {} }");
  EXPECT_EQ(call.name, std::string("app_info\0x", 10));
  const auto answer =
      testing::answer_of(call.name, [&](const Responder& r) { handle_command_call(call, r); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(), std::string("Command app_info\0x not allowed by ACL", 37));
  // The name and the key each have a reader that works on a message lacking the other fields, so
  // both are checked for the same cut.
  EXPECT_EQ(page_command_name(page_.eval("({ cmd: 'vault_\\u0000seal' })").get()),
            std::string("vault_\0seal", 11));
  EXPECT_EQ(page_invoke_key(page_.eval("({ key: 'k\\u0000ey' })").get()), std::string("k\0ey", 4));
  EXPECT_EQ(read_texts(read("{ cmd: 'vault_seal', args: { plain: 'a\\u0000b', label: '' } }"),
                       {"plain", "label"}),
            Json::array({std::string("a\0b", 3), ""}));
}

struct UnreadableCase {
  std::string message;  // a JavaScript expression
  std::string error;
};

TEST_F(RawMessage, AnArgumentThatCannotBeReadIsNamedInTheAnswer) {
  // Here a lone surrogate is an error, whereas the bridge replaces it before posting; a raw
  // message has not been through that step. The unreadable value is kept with its key and reported
  // when the command asks for that key.
  const std::vector<UnreadableCase> cases{
      {"{ cmd: 'vault_seal', args: { plain: 'a\\uD800', label: 'l' } }",
       "invalid args `plain` for command `vault_seal`: lone surrogate in text"},
      {"{ cmd: 'vault_seal', args: { plain: 'a', label: '\\uDC00' } }",
       "invalid args `label` for command `vault_seal`: lone surrogate in text"},
      {"{ cmd: 'app_set_settings', args: { patch: { ['ch\\uD800']: 'beta' } } }",
       "invalid args `patch` for command `app_set_settings`: lone surrogate in text"},
      {"(() => { const patch = {}; patch.self = patch;"
       "  return { cmd: 'app_set_settings', args: { patch } }; })()",
       "invalid args `patch` for command `app_set_settings`: cyclic structure"},
      {"(() => { let deep = []; for (let i = 0; i < 1000; i += 1) deep = [deep];"
       "  return { cmd: 'reminders_schedule', args: { items: deep } }; })()",
       "invalid args `items` for command `reminders_schedule`: recursion limit exceeded"},
      // The first key the command reads decides: a missing key before the unreadable one.
      {"{ cmd: 'vault_set_lock', args: { reason: '\\uD800' } }",
       "command vault_set_lock missing required key on"},
  };
  for (const UnreadableCase& c : cases) {
    const CommandCall call = read(c.message);
    const CommandEntry* entry = find_command(command_table(), call.name);
    ASSERT_NE(entry, nullptr) << c.message;
    // Calls the table's real body directly, without the dispatcher, so the error is the one the
    // body returned for its arguments.
    const CommandResult answer = entry->invoke(CommandArgs(call));
    EXPECT_FALSE(answer.ok()) << c.message;
    EXPECT_EQ(answer.error(), c.error);
  }
  // A key that cannot be read stays out of the way of the ones that can.
  const CommandCall call = read(
      "{ cmd: 'vault_seal', args: { ['x\\uD800']: 1, other: [() => 0], plain: 'p', "
      "label: 'l' } }");
  EXPECT_EQ(read_texts(call, {"plain", "label"}), Json::array({"p", "l"}));
}

TEST_F(RawMessage, ArgumentsReadAsTheirJsonTextWouldBe) {
  // The rows hold values JSON treats specially: -0 is written as 0, NaN and the infinities as
  // null, and undefined properties vanish. Keys that look like whole numbers come first in
  // ascending order, so 1 precedes 2 although it was written after it.
  const std::vector<std::string> cases{
      "{ a: 5, b: -5, c: 1.5, d: 1e21, e: 2 ** 64, f: -0, g: 2 ** 53 - 1, h: 1 - 2 ** 53, "
      "i: 1e300, j: 0.1 }",
      "{ n: NaN, inf: -Infinity, t: true, f: false, z: null, u: undefined }",
      "{ 2: 'two', 1: 'one', b: [1, 'x', null, undefined, [2, [3]]], a: { m: { n: 'é ✓ 😀' } } }",
      "{ empty: {}, list: [], text: '', quote: '\"\\\\\\n\\u2028' }",
      "[1, 2]",
      "'text'",
      "7",
  };
  for (const std::string& args : cases) {
    const CommandCall call = read("{ cmd: 'x', args: " + args + " }");
    // The dumps are compared, not the values, because 5 and 5.0 are equal as numbers but differ as
    // text; this catches a whole number read as floating point.
    EXPECT_EQ(std::get<Json>(call.payload).dump(), Json::parse(json_text_of(args)).dump()) << args;
  }
  // Beyond 2^53 a whole number is no longer exact, so it reads as floating point.
  EXPECT_EQ(
      std::get<Json>(read("{ cmd: 'x', args: { big: 2 ** 63, less: -(2 ** 60) } }").payload).dump(),
      R"({"big":9.223372036854776e+18,"less":-1.152921504606847e+18})");
  // A missing, null or undefined `args`, and even a message that is no object, read as an empty
  // object, so a body finds its keys missing instead of meeting another kind of value.
  for (const char* absent : {"{ cmd: 'x' }", "{ cmd: 'x', args: null }",
                             "{ cmd: 'x', args: undefined }", "'not an object'"}) {
    EXPECT_EQ(std::get<Json>(read(absent).payload), Json::object()) << absent;
  }
  // 256, -1 and 'a' are left out and the others keep their order; nothing is wrapped into range,
  // which would have turned 256 into 0 and -1 into 255.
  EXPECT_EQ(
      std::get<BytesPayload>(read("{ cmd: 'x', bytes: [1, 2, 255, 256, -1, 'a', 3] }").payload),
      (BytesPayload{1, 2, 255, 3}));
}

}  // namespace
}  // namespace orvane
