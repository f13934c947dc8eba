#pragma once
// The messages the host sends to the page, as one table: a row per `type` with the fields that
// type carries, and one builder per row, so that no sender writes a type or a field name by
// hand. The page reads the same table from web/shell/native_events.ts; both copies are checked
// against the samples in tests/web_messages/native_events.json. A new message type is a row
// here, a row there and a sample. Pure data and builders; any thread.
#include "src/host_base/command_result.h"

#include <optional>
#include <span>
#include <string_view>

namespace orvane {

// How a field's value is written.
enum class WebFieldKind { text, text_or_null, boolean, object };

struct WebMessageField {
  std::string_view name;
  WebFieldKind kind;
  // A text with a fixed set of values lists all of them; empty for any text.
  std::span<const std::string_view> values;
};

struct WebMessageType {
  std::string_view type;
  std::span<const WebMessageField> fields;  // in ascending byte order of their names
};

std::span<const WebMessageType> web_message_types();

// The menu items whose commands the page carries out ("menu" `id`).
enum class MenuItem {
  settings,
  new_chat,
  attach,
  import_chats,
  export_pdf,
  delete_chats,
  dictation,
  toggle_sidebar,
  mode_direct,
  mode_kloak,
  // "Lock Orvane" while the lock is off: the page opens the setting that turns it on.
  lock_off,
};

// What a "dictation" message reports (`kind`).
enum class DictationKind { denied, unavailable, partial, final, ended, failed, no_microphone };

std::string_view menu_item_id(MenuItem item);
std::string_view dictation_kind_name(DictationKind kind);

// One message for send_to_web. Only the builders make one, so its type and fields are always
// a row of the table.
class WebMessage {
 public:
  // {type: "menu", id}.
  static WebMessage menu(MenuItem item);
  // {type: "dictation", kind, text}; `text` is the recognised text, "" for kinds without one.
  static WebMessage dictation(DictationKind kind, std::string_view text);
  // {type: "update-ready", version (null when unknown), canInstall}.
  static WebMessage update_ready(std::optional<std::string_view> version, bool can_install);
  // {type: "update-checked", result}; `update_status` is an UpdateStatus object.
  static WebMessage update_checked(const Json& update_status);
  // {type: "reminder-response"}: the page then drains the response queue itself.
  static WebMessage reminder_response();
  // {type: "link-failed", url}: nothing opened a link the user chose outside the page.
  static WebMessage link_failed(std::string_view url);

  // A message from outside (the test builds' D-Bus action): accepted only when it is exactly a
  // row of the table (known type, each field present with its kind and allowed value, nothing
  // else).
  static std::optional<WebMessage> from_json(const Json& message);

  const Json& json() const { return json_; }

 private:
  explicit WebMessage(Json json) : json_(std::move(json)) {}
  Json json_;
};

}  // namespace orvane
