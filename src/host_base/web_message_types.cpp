/*
 * Keeps the table of messages the host may send to the page, builds them, and checks JSON from
 * elsewhere against that table. The builders write their members directly and don't consult
 * kTypes, so a changed field has to be changed in both places. from_json finds the row by type and
 * tests each field with fits. The id arrays work both ways, giving the text for an enum value and
 * the list of values from_json accepts.
 */
#include "src/host_base/web_message_types.h"

#include <algorithm>
#include <array>

namespace orvane {
namespace {

// Indexed by MenuItem and DictationKind.
constexpr std::array<std::string_view, 11> kMenuItemIds = {
    "settings",  "new-chat",       "attach",      "import-chats", "export-pdf", "delete-chats",
    "dictation", "toggle-sidebar", "mode-direct", "mode-kloak",   "lock-off",
};
constexpr std::array<std::string_view, 7> kDictationKinds = {
    "denied", "unavailable", "partial", "final", "ended", "failed", "no-microphone",
};

constexpr WebMessageField kMenuFields[] = {
    {"id", WebFieldKind::text, kMenuItemIds},
};
constexpr WebMessageField kDictationFields[] = {
    {"kind", WebFieldKind::text, kDictationKinds},
    {"text", WebFieldKind::text, {}},
};
constexpr WebMessageField kUpdateReadyFields[] = {
    {"canInstall", WebFieldKind::boolean, {}},
    {"version", WebFieldKind::text_or_null, {}},
};
constexpr WebMessageField kUpdateCheckedFields[] = {
    {"result", WebFieldKind::object, {}},
};

constexpr WebMessageField kLinkFailedFields[] = {
    {"url", WebFieldKind::text, {}},
};

constexpr WebMessageType kTypes[] = {
    {"menu", kMenuFields},
    {"dictation", kDictationFields},
    {"update-ready", kUpdateReadyFields},
    {"update-checked", kUpdateCheckedFields},
    {"reminder-response", {}},
    {"link-failed", kLinkFailedFields},
};

bool fits(const Json& value, const WebMessageField& field) {
  switch (field.kind) {
    case WebFieldKind::text:
      // This test must come first, because get_ref throws when the value is not a string.
      if (!value.is_string()) return false;
      return field.values.empty() ||
             std::ranges::find(field.values, value.get_ref<const std::string&>()) !=
                 field.values.end();
    case WebFieldKind::text_or_null:
      return value.is_string() || value.is_null();
    case WebFieldKind::boolean:
      return value.is_boolean();
    case WebFieldKind::object:
      return value.is_object();
  }
  // Reached only when kind holds a value outside the enum, which then fits nothing.
  return false;
}

}  // namespace

std::span<const WebMessageType> web_message_types() {
  return kTypes;
}

// The enum value is the index, so MenuItem::export_pdf, which is 4, gives "export-pdf". A new
// enumerator needs its text at the same position and a larger array size.
std::string_view menu_item_id(MenuItem item) {
  return kMenuItemIds[static_cast<std::size_t>(item)];
}

std::string_view dictation_kind_name(DictationKind kind) {
  return kDictationKinds[static_cast<std::size_t>(kind)];
}

WebMessage WebMessage::menu(MenuItem item) {
  return WebMessage(Json{{"type", "menu"}, {"id", menu_item_id(item)}});
}

WebMessage WebMessage::dictation(DictationKind kind, std::string_view text) {
  return WebMessage(
      Json{{"type", "dictation"}, {"kind", dictation_kind_name(kind)}, {"text", text}});
}

WebMessage WebMessage::update_ready(std::optional<std::string_view> version, bool can_install) {
  // version starts as null, so the member is present even when no version is known and the object
  // still matches its three-member shape.
  Json message{{"type", "update-ready"}, {"version", nullptr}, {"canInstall", can_install}};
  if (version) message["version"] = *version;
  return WebMessage(std::move(message));
}

WebMessage WebMessage::update_checked(const Json& update_status) {
  return WebMessage(Json{{"type", "update-checked"}, {"result", update_status}});
}

WebMessage WebMessage::reminder_response() {
  return WebMessage(Json{{"type", "reminder-response"}});
}

WebMessage WebMessage::link_failed(std::string_view url) {
  return WebMessage(Json{{"type", "link-failed"}, {"url", url}});
}

std::optional<WebMessage> WebMessage::from_json(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return std::nullopt;
  const auto row =
      std::ranges::find(kTypes, type->get_ref<const std::string&>(), &WebMessageType::type);
  // The extra 1 counts the type member itself: a "menu" message must have exactly 2 members. With
  // the lookups below, this rules out unknown extras.
  if (row == std::end(kTypes) || message.size() != row->fields.size() + 1) return std::nullopt;
  // An id of "settings" passes here, while an unlisted id such as "quit" fails in fits and rejects
  // the whole message.
  for (const WebMessageField& field : row->fields) {
    const auto value = message.find(field.name);
    if (value == message.end() || !fits(*value, field)) return std::nullopt;
  }
  return WebMessage(message);
}

}  // namespace orvane
