/*
 * Reads a release manifest into the update entry for this platform, and builds the trusted comment
 * expected for a version and channel. The version, address and signature are all checked before
 * the entry is filled, so a refused manifest leaves it untouched. The signature is only decoded
 * here, not verified.
 */
#include "src/updater/release_manifest.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "native/core/strict_base64.h"
#include "src/updater/update_version.h"

namespace orvane {
namespace {

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  // A part the address lacks is an error code, which becomes none. The text is allocated by curl,
  // so it is copied and then freed with curl_free.
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out = text ? text : "";
  curl_free(text);
  return out;
}

}  // namespace

bool is_update_url(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  // Failures are gathered in `ok` instead of returning, so that the cleanup below is always
  // reached.
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  ok = ok && url_part(parsed, CURLUPART_SCHEME) == std::optional<std::string>("https");
  const auto host = ok ? url_part(parsed, CURLUPART_HOST) : std::nullopt;
  ok = ok && host && !host->empty();
  ok = ok && !url_part(parsed, CURLUPART_USER) && !url_part(parsed, CURLUPART_PASSWORD);
  curl_url_cleanup(parsed);
  return ok;
}

std::string expected_trusted_comment(std::string_view version, std::string_view channel) {
  std::string out = "orvane ";
  out.append(version).append(" ").append(kUpdatePlatform).append(" ").append(channel);
  return out;
}

ManifestReading read_release_manifest(std::string_view json) {
  ManifestReading reading;
  // With exceptions off, bad JSON yields a discarded value, which is not an object and so takes
  // the return below.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return reading;
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_string() || !parse_semver(version->get<std::string>())) {
    return reading;
  }
  const auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return reading;
  const auto entry = platforms->find(std::string(kUpdatePlatform));
  // A valid manifest without this platform gets its own kind, set apart from the malformed ones,
  // which keep the initial kind.
  if (entry == platforms->end()) {
    reading.kind = ManifestKind::none;
    return reading;
  }
  if (!entry->is_object()) return reading;
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string() || !is_update_url(url->get<std::string>()) ||
      signature == entry->end() || !signature->is_string()) {
    return reading;
  }
  const auto signature_bytes = base64_decode_strict(signature->get<std::string>());
  if (!signature_bytes || signature_bytes->empty()) return reading;

  reading.entry.version = version->get<std::string>();
  reading.entry.url = url->get<std::string>();
  reading.entry.signature_file.assign(signature_bytes->begin(), signature_bytes->end());
  // Optional: when missing or not a string it is passed over, and the entry still counts.
  if (const auto minimum = doc.find("minimumSystemVersion");
      minimum != doc.end() && minimum->is_string()) {
    reading.entry.minimum_system_version = minimum->get<std::string>();
  }
  reading.kind = ManifestKind::entry;
  return reading;
}

}  // namespace orvane
