/*
 * Signs the device in with PKCE: a random verifier and state are made, the challenge derived from
 * the verifier goes into the page's address, and the code from the callback is exchanged together
 * with the verifier for tokens. The refresh token is stored first, and the generation that write
 * returns decides whether the access token may be cached. Steps that fail return their own status
 * at once, so wiping is left to destructors wherever a secret outlives a possible return.
 */
#include "src/session/sign_in.h"

#include <optional>

#include "src/session/access_tokens.h"
#include "src/session/callback_url.h"
#include "src/session/pkce.h"
#include "src/session/secret_text.h"
#include "src/session/session_records.h"

namespace orvane {
namespace {

// Plain ASCII ranges, so the result does not depend on the locale. Form encoding leaves '*' as it
// is but escapes '~', unlike the usual URL set.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '*';
}

// application/x-www-form-urlencoded serialisation of one value.
void append_form_value(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : value) {
    if (is_unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // The high four bits come first: byte 0xE9 gives "%E9". A literal '+' also lands here and
      // becomes "%2B", which keeps it apart from the '+' written for a space.
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

struct SignInSecrets {
  std::string verifier;
  std::string code;
  std::string callback;
  ~SignInSecrets() {
    wipe_string(verifier);
    wipe_string(code);
    wipe_string(callback);
  }
};

}  // namespace

std::string sign_in_page_url(const std::string& site_base, const std::string& challenge,
                             const std::string& state) {
  // Only whether it is a URL with a host is checked here; the sign-in window refuses anything
  // but https.
  const auto parts = split_url(site_base);
  if (!parts || parts->host.empty() || !parts->query.empty() ||
      site_base.find('#') != std::string::npos) {
    return {};
  }
  std::string url = site_base + "/mac/sign-in?challenge=";
  append_form_value(url, challenge);
  url.append("&state=");
  append_form_value(url, state);
  return url;
}

CommandResult session_sign_in(SessionContext& ctx) {
  SignInSecrets secrets;
  {
    auto verifier = random_token(32);
    if (!verifier) return CommandResult::failure(StatusCode::sign_in_failed);
    move_secret(*verifier, secrets.verifier);
  }
  const std::string challenge = s256_challenge(secrets.verifier);
  const auto state = random_token(16);
  if (!state) return CommandResult::failure(StatusCode::sign_in_failed);

  const std::string url = sign_in_page_url(ctx.deps.site_base(), challenge, *state);
  if (url.empty()) return CommandResult::failure(StatusCode::sign_in);

  Result<std::string> callback = ctx.deps.start_auth(url, std::string(kCallbackScheme));
  // Checked before the general failure so that cancelling is told apart from a sign-in that went
  // wrong.
  if (callback.status().code() == StatusCode::cancelled)
    return CommandResult::failure(StatusCode::cancelled);
  if (!callback.ok()) return CommandResult::failure(StatusCode::sign_in_failed);
  move_secret(*callback, secrets.callback);  // wiped with the other secrets on every way out

  auto code = callback_code(secrets.callback, *state);
  if (!code) return CommandResult::failure(StatusCode::sign_in_failed);
  move_secret(*code, secrets.code);

  auto client = ctx.deps.make_client();
  if (!client) return CommandResult::failure(StatusCode::network);
  std::string body = exchange_body(secrets.code, secrets.verifier);
  // Declared after `body`, so it is destroyed first, while the string still exists.
  WipeOnExit wipe_body(body);
  auto answer = client->post_json(ctx.deps.service_base() + "/v1/mac/session", body);
  if (!answer) return CommandResult::failure(StatusCode::network);
  WipeOnExit wipe_answer(answer->body);
  // Any status outside 200 to 299 counts as expired, a 500 as much as a 401; "network" is kept for
  // having no client or no answer.
  if (answer->status < 200 || answer->status > 299)
    return CommandResult::failure(StatusCode::expired);

  auto reply = parse_session_reply(answer->body);
  if (!reply) return CommandResult::failure(StatusCode::sign_in_failed);
  // Dereferences the optional without a check, so it may be created only once `reply` is known to
  // hold a value, and nothing may reset `reply` after that.
  struct WipeReply {
    std::optional<SessionReply>& reply;
    ~WipeReply() { wipe(*reply); }
  } wipe_reply{reply};
  // The parser lets this field be absent, but without it there is no session to store.
  if (!reply->refresh_token) return CommandResult::failure(StatusCode::sign_in_failed);

  Stored stored;
  move_secret(*reply->refresh_token, stored.refresh_token);
  if (reply->device_id) move_secret(*reply->device_id, stored.device_id);
  if (reply->account) move_secret(*reply->account, stored.account);
  std::string stored_json = serialize_stored(stored);
  // The record is wiped once its JSON exists, and the JSON before the result is looked at, so the
  // failure return leaves neither behind.
  wipe(stored);
  const Result<uint64_t> generation = store_session(ctx, stored_json);
  wipe_string(stored_json);
  if (!generation.ok()) return generation.status();

  // A sign-out that ran since the write wins: its generation bump keeps this token out.
  cache_access_token_if_current(ctx, *generation, reply->access_token, reply->expires_in);
  return CommandResult::success(current_session(ctx));
}

}  // namespace orvane
