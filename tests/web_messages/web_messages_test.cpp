// The messages to the page: their script text, the table of types against the samples that the
// page's copy of the table (web/shell/native_events.ts) is checked against too, the builders,
// the check of messages from outside, and the hand-over to the shell's delivery.
#include "src/host_base/web_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvane {
namespace {

// nlohmann::json (not Json) compares objects whatever their member order.
nlohmann::json samples() {
  // The path starts at the source directory compiled in, so the working directory doesn't matter.
  // If the file can't be opened, parse gets no input and throws, which fails the calling test.
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/web_messages/native_events.json");
  return nlohmann::json::parse(in);
}

// Goes through text because the builders return Json, while the samples are held as
// nlohmann::json; after the round trip both sides compare without regard to member order.
nlohmann::json unordered(const Json& value) {
  return nlohmann::json::parse(value.dump());
}

// These spellings must equal the "kind" strings in native_events.json. A kind without a case here
// comes out as "?" and shows up in the field comparison.
std::string kind_name(WebFieldKind kind) {
  switch (kind) {
    case WebFieldKind::text:
      return "text";
    case WebFieldKind::text_or_null:
      return "text-or-null";
    case WebFieldKind::boolean:
      return "boolean";
    case WebFieldKind::object:
      return "object";
  }
  return "?";
}

TEST(WebMessageTypes, TableMatchesTheSamplesFieldByField) {
  const nlohmann::json all = samples();
  // Equal sizes, together with the lookup of each row below, also catch a sample whose type has no
  // row in the table.
  ASSERT_EQ(web_message_types().size(), all.size());
  for (const WebMessageType& row : web_message_types()) {
    const std::string type(row.type);
    // Must stop the test rather than go on: all is const, and operator[] on a const object has no
    // defined result for a missing key.
    ASSERT_TRUE(all.contains(type)) << type;
    nlohmann::json fields = nlohmann::json::object();
    std::string previous;
    for (const WebMessageField& field : row.fields) {
      // The empty start value lets the first name pass, and the strict comparison refuses a
      // repeated name as well as a wrong order. Capitals sort before small letters.
      EXPECT_LT(previous, std::string(field.name)) << type << ": fields in byte order";
      previous = field.name;
      nlohmann::json spec = {{"kind", kind_name(field.kind)}};
      // A field open to any value gets no "values" member at all, so its entry in the samples must
      // leave it out too, not hold an empty list.
      if (!field.values.empty())
        spec["values"] = std::vector<std::string>(field.values.begin(), field.values.end());
      fields[std::string(field.name)] = spec;
    }
    EXPECT_EQ(fields, all[type]["fields"]) << type;
  }
}

TEST(WebMessageTypes, EachBuilderWritesItsSample) {
  const nlohmann::json all = samples();
  const std::map<std::string, WebMessage> built = {
      {"menu", WebMessage::menu(MenuItem::settings)},
      {"dictation", WebMessage::dictation(DictationKind::final, "He said \"it's\" </script>")},
      {"update-ready", WebMessage::update_ready(std::nullopt, true)},
      {"update-checked", WebMessage::update_checked(Json{
                             {"state", "ready"}, {"version", "1.0.9"}, {"canInstall", false}})},
      {"reminder-response", WebMessage::reminder_response()},
      {"link-failed", WebMessage::link_failed("mailto:help@orvane.app?subject=Orvane%20support")},
  };
  // A type added to the table fails here until a builder call for it is added above.
  ASSERT_EQ(built.size(), web_message_types().size());
  for (const auto& [type, message] : built) {
    EXPECT_EQ(unordered(message.json()), all.at(type).at("sample")) << type;
  }
  // A sample holds just one value per field, so these try others: a version given as text instead
  // of null, a second dictation kind, and a menu item whose underscore becomes a hyphen.
  EXPECT_EQ(WebMessage::update_ready("1.0.9", false).json()["version"], "1.0.9");
  EXPECT_EQ(WebMessage::dictation(DictationKind::ended, "").json()["kind"], "ended");
  EXPECT_EQ(WebMessage::menu(MenuItem::mode_kloak).json()["id"], "mode-kloak");
}

TEST(WebMessageTypes, FromJsonTakesOnlyWhatTheTableAllows) {
  const nlohmann::json all = samples();
  for (const auto& [type, entry] : all.items()) {
    const Json sample = Json::parse(entry.at("sample").dump());
    const auto message = WebMessage::from_json(sample);
    ASSERT_TRUE(message) << type;
    // Both sides are Json here, so member order counts as well; the sample's members are in sorted
    // order because they were dumped from nlohmann::json.
    EXPECT_EQ(message->json(), sample) << type;
  }
  // Each text must be valid JSON, or Json::parse throws before from_json is reached. They cover a
  // non-object, a missing, non-text or wrongly capitalised type, missing and extra fields, values
  // off the list and wrong kinds. Null is refused for a dictation's text, though update-ready
  // accepts it for version.
  const std::vector<const char*> refused = {
      R"(["menu"])",
      R"({"id":"settings"})",
      R"({"type":5,"id":"settings"})",
      R"({"type":"Menu","id":"settings"})",
      R"({"type":"menu"})",
      R"({"type":"menu","id":"lock"})",
      R"({"type":"menu","id":"settings","extra":1})",
      R"({"type":"dictation","kind":"final"})",
      R"({"type":"dictation","kind":"finished","text":""})",
      R"({"type":"dictation","kind":"final","text":null})",
      R"({"type":"update-ready","version":null})",
      R"({"type":"update-ready","version":1,"canInstall":true})",
      R"({"type":"update-ready","version":null,"canInstall":"true"})",
      R"({"type":"update-checked","result":"ready"})",
      R"({"type":"update-checked","result":[]})",
      R"({"type":"reminder-response","id":"r1"})",
  };
  for (const char* text : refused) EXPECT_FALSE(WebMessage::from_json(Json::parse(text))) << text;
}

TEST(WebMessages, KeysInByteOrderAndTextsUnchanged) {
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"type", "menu"}, {"id", "settings"}}, R"({"id":"settings","type":"menu"})"},
      {Json{{"type", "dictation"}, {"kind", "final"}, {"text", "He said \"it's\""}},
       R"({"kind":"final","text":"He said \"it's\"","type":"dictation"})"},
      {Json{{"type", "update-ready"}, {"version", nullptr}, {"canInstall", true}},
       R"({"canInstall":true,"type":"update-ready","version":null})"},
      {Json{{"type", "update-checked"}, {"result", {{"state", "none"}, {"Available", false}}}},
       R"({"result":{"Available":false,"state":"none"},"type":"update-checked"})"},
      {Json{{"type", "dictation"}, {"text", "caf\xC3\xA9 </script> \xE2\x80\xA8"}},
       R"({"text":"caf\u00e9 </script> \u2028","type":"dictation"})"},
  };
  for (const auto& [message, detail] : cases) {
    EXPECT_EQ(web_message_script(message),
              "window.dispatchEvent(new CustomEvent('orvane-mac',{detail:" + detail + "}))");
  }
}

// Outlives a single test, so a test using it has to clear it first.
std::vector<std::string> g_delivered;

void capture(std::string script) {
  g_delivered.push_back(std::move(script));
}

TEST(SendToWeb, DropsUntilTheShellRegistersItsDeliveryAndAgainWithoutOne) {
  g_delivered.clear();
  // These two calls come before any delivery is registered. Were they queued instead of dropped,
  // their scripts would turn up in the list compared at the end.
  send_to_web(WebMessage::menu(MenuItem::settings));
  reload_web_page();
  set_page_script_delivery(capture);
  send_to_web(WebMessage::menu(MenuItem::settings));
  reload_web_page();
  // Also leaves the process without a delivery, the state this test itself relies on when it
  // starts.
  set_page_script_delivery(nullptr);
  send_to_web(WebMessage::reminder_response());
  // Of the five calls just the middle two arrive, in call order, and they must have been delivered
  // by the time the calls return, since nothing here waits.
  EXPECT_EQ(
      g_delivered,
      (std::vector<std::string>{
          R"(window.dispatchEvent(new CustomEvent('orvane-mac',{detail:{"id":"settings","type":"menu"}})))",
          "location.reload()"}));
}

}  // namespace
}  // namespace orvane
