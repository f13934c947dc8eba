#include "src/session/access_tokens.h"

#include <algorithm>

#include "src/host_base/async_runtime.h"
#include "src/session/secret_text.h"

namespace orvane {
namespace {

struct WipeStored {
  std::optional<Stored>& stored;
  ~WipeStored() {
    if (stored) wipe(*stored);
  }
};

std::chrono::steady_clock::time_point expiry_for(SessionContext& ctx, uint64_t expires_in) {
  const uint64_t kept =
      std::clamp<uint64_t>(expires_in, kShortestKeptLifetime.count(), kLongestKeptLifetime.count());
  return ctx.deps.now() + std::chrono::seconds(kept);
}

// A copy of the cached token while it expires more than the renewal margin from now.
std::optional<std::string> fresh_cached_token(SessionContext& ctx) {
  const auto now = ctx.deps.now();
  std::lock_guard lock(ctx.cache_mutex);
  if (ctx.cache && now + kRenewalMargin < ctx.cache->expiry) return ctx.cache->token;
  return std::nullopt;
}

void empty_cache(SessionContext& ctx) {
  std::lock_guard lock(ctx.cache_mutex);
  if (ctx.cache) wipe_string(ctx.cache->token);
  ctx.cache.reset();
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

enum class RefreshStep { answered, stale };

// One refresh against the session as it is now. `stale` when the session was replaced or
// deleted while the exchange ran: its result then belongs to a session that is gone.
RefreshStep refresh_once(SessionContext& ctx, CommandResult& result) {
  uint64_t generation = 0;
  std::optional<Stored> stored;
  WipeStored wipe_stored{stored};
  {
    // Read together with the generation, so a 401 for this token can be matched to this session.
    std::lock_guard lock(ctx.store_mutex);
    generation = ctx.generation.load();
    stored = load_stored_session(ctx);
  }
  if (!stored) {
    result = CommandResult::failure(StatusCode::signed_out);
    return RefreshStep::answered;
  }
  auto client = ctx.deps.make_client();
  if (!client) {
    result = CommandResult::failure(StatusCode::network);
    return RefreshStep::answered;
  }
  std::string body = refresh_body(stored->refresh_token);
  WipeOnExit wipe_body(body);
  // A sign-out (or a new sign-in) ends the exchange at once: its answer would be stale.
  const auto current = [&ctx, generation] { return ctx.generation.load() == generation; };
  auto answer = client->post_json(ctx.deps.service_base() + "/v1/mac/refresh", body, current);
  if (!answer) {
    if (!current()) return RefreshStep::stale;
    result = CommandResult::failure(StatusCode::network);
    return RefreshStep::answered;
  }
  WipeOnExit wipe_answer(answer->body);

  if (answer->status == 401) {
    bool deleted = false;
    {
      std::lock_guard lock(ctx.store_mutex);
      if (ctx.generation.load() == generation) {
        ctx.deps.store.remove();
        ctx.generation.fetch_add(1);
        deleted = true;
      }
    }
    if (!deleted) return RefreshStep::stale;  // a newer session must survive an old token's 401
    empty_cache(ctx);
    result = CommandResult::failure(StatusCode::signed_out);
    return RefreshStep::answered;
  }
  if (!is_success(answer->status)) {
    result = CommandResult::failure(StatusCode::network);
    return RefreshStep::answered;
  }
  auto reply = parse_session_reply(answer->body);
  if (!reply) {
    result = CommandResult::failure(StatusCode::network);
    return RefreshStep::answered;
  }
  // The answer's refresh_token, device_id and account are not used: the stored session keeps
  // the refresh token of the sign-in.
  const bool cached =
      cache_access_token_if_current(ctx, generation, reply->access_token, reply->expires_in);
  if (cached) result = CommandResult::success(Json(reply->access_token));
  wipe(*reply);
  return cached ? RefreshStep::answered : RefreshStep::stale;
}

}  // namespace

SessionContext::~SessionContext() {
  if (cache) wipe_string(cache->token);
}

void cache_access_token(SessionContext& ctx, const std::string& token, uint64_t expires_in) {
  const auto expiry = expiry_for(ctx, expires_in);
  std::lock_guard lock(ctx.cache_mutex);
  if (ctx.cache) wipe_string(ctx.cache->token);
  ctx.cache = CachedToken{token, expiry};
}

bool cache_access_token_if_current(SessionContext& ctx, uint64_t generation,
                                   const std::string& token, uint64_t expires_in) {
  const auto expiry = expiry_for(ctx, expires_in);
  std::lock_guard lock(ctx.cache_mutex);
  // Compared under the cache mutex: clear_session bumps the generation before it empties the
  // cache, so a token checked here either is emptied by it or is never written.
  if (ctx.generation.load() != generation) return false;
  if (ctx.cache) wipe_string(ctx.cache->token);
  ctx.cache = CachedToken{token, expiry};
  return true;
}

std::optional<Stored> load_stored_session(SessionContext& ctx) {
  KeychainRead read = ctx.deps.store.get();
  if (read.kind != KeychainReadKind::found) return std::nullopt;
  const std::string_view bytes(reinterpret_cast<const char*>(read.value.data()), read.value.size());
  return parse_stored(bytes);  // read.value wipes itself when it goes away
}

Json current_session(SessionContext& ctx) {
  std::optional<Stored> stored = load_stored_session(ctx);
  WipeStored wipe_stored{stored};
  Json status = Json::object();
  status["signedIn"] = stored.has_value();
  status["account"] = stored ? stored->account : std::string();
  return status;
}

void clear_session(SessionContext& ctx) {
  {
    std::lock_guard lock(ctx.store_mutex);
    ctx.deps.store.remove();
    ctx.generation.fetch_add(1);
  }
  empty_cache(ctx);
}

Result<uint64_t> store_session(SessionContext& ctx, const std::string& stored_json) {
  std::lock_guard lock(ctx.store_mutex);
  if (Status written = ctx.deps.store.set(stored_json); !written.is_ok()) return written;
  return ctx.generation.fetch_add(1) + 1;
}

namespace {

// Serialised with every other refresh of this context by refresh_mutex.
CommandResult refresh_serialised(SessionContext& ctx, bool force) {
  std::lock_guard refresh(ctx.refresh_mutex);
  // A session replaced while its refresh ran gets one more try against the new state: a new
  // sign-in has filled the cache, a sign-out leaves no session.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!force) {
      if (auto token = fresh_cached_token(ctx))
        return CommandResult::success(Json(std::move(*token)));
    }
    CommandResult result;
    if (refresh_once(ctx, result) == RefreshStep::answered) return result;
  }
  return CommandResult::failure(StatusCode::signed_out);
}

// Ends a round on every way out of its refresh, so no waiting caller is left behind; an
// exception out of the refresh leaves the others with "network".
class RoundEnd {
 public:
  RoundEnd(SessionContext& ctx, std::shared_ptr<RefreshRound> round)
      : ctx_(ctx), round_(std::move(round)) {}
  RoundEnd(const RoundEnd&) = delete;
  RoundEnd& operator=(const RoundEnd&) = delete;
  ~RoundEnd() {
    {
      std::lock_guard lock(ctx_.round_mutex);
      round_->result = result.value_or(CommandResult::failure(StatusCode::network));
      round_->done = true;
      if (ctx_.round == round_) ctx_.round.reset();
    }
    ctx_.round_done.notify_all();
  }
  std::optional<CommandResult> result;

 private:
  SessionContext& ctx_;
  std::shared_ptr<RefreshRound> round_;
};

}  // namespace

CommandResult session_access_token(SessionContext& ctx, bool force) {
  if (!force) {
    if (auto token = fresh_cached_token(ctx))
      return CommandResult::success(Json(std::move(*token)));
  }
  auto mine = std::make_shared<RefreshRound>();
  mine->force = force;
  {
    // A caller that finds a refresh running takes its outcome, success or failure, instead of
    // queueing a refresh of its own behind it. A forced caller takes only a forced round's: an
    // unforced one may answer the very token that the service has just refused.
    std::unique_lock lock(ctx.round_mutex);
    while (ctx.round) {
      const std::shared_ptr<RefreshRound> running = ctx.round;
      ctx.round_done.wait(lock, [&running] { return running->done; });
      if (!force || running->force) return running->result;
    }
    ctx.round = mine;
  }
  RoundEnd end(ctx, mine);
  end.result = refresh_serialised(ctx, force);
  return *end.result;
}

CommandResult session_status(SessionContext& ctx) {
  return CommandResult::success(current_session(ctx));
}

CommandResult session_sign_out(SessionContext& ctx) {
  std::optional<Stored> stored = load_stored_session(ctx);
  WipeStored wipe_stored{stored};
  // Signed out here first, which also ends a refresh in flight; the service hears of it on a
  // worker of its own, so a stalled service holds up no answer.
  clear_session(ctx);
  if (stored) {
    auto body = std::make_shared<std::string>(refresh_body(stored->refresh_token));
    spawn_async([make_client = ctx.deps.make_client,
                 url = ctx.deps.service_base() + "/v1/mac/sign-out", body] {
      WipeOnExit wipe_body(*body);
      if (auto client = make_client()) {
        if (auto answer = client->post_json(url, *body)) {
          wipe_string(answer->body);  // whatever it says is ignored
        }
      }
    });
  }
  return CommandResult::success(nullptr);
}

}  // namespace orvane
