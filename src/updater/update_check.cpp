#include "src/updater/update_check.h"

#include "src/updater/release_manifest.h"
#include "src/updater/system_version.h"
#include "src/updater/update_version.h"

namespace orvane {

Json update_status_json(const UpdateStatus& status) {
  Json out = Json::object();
  out["state"] = status.state;
  out["version"] = status.version ? Json(*status.version) : Json(nullptr);
  out["canInstall"] = status.can_install;
  return out;
}

void PendingUpdate::store(PendingEntry entry) {
  std::lock_guard lock(mutex_);
  entry_ = std::move(entry);
}

std::optional<PendingEntry> PendingUpdate::take() {
  std::lock_guard lock(mutex_);
  std::optional<PendingEntry> out = std::move(entry_);
  entry_.reset();
  return out;
}

void PendingUpdate::put_back(PendingEntry entry) {
  std::lock_guard lock(mutex_);
  if (!entry_) entry_ = std::move(entry);
}

void PendingUpdate::withdraw(const std::string& version) {
  std::lock_guard lock(mutex_);
  if (entry_ && entry_->version == version) entry_.reset();
}

std::optional<std::string> PendingUpdate::version() const {
  std::lock_guard lock(mutex_);
  if (!entry_) return std::nullopt;
  return entry_->version;
}

std::string update_channel(const std::string& setting) {
  return setting == "beta" ? "beta" : "stable";
}

UpdateStatus Updater::ready(const std::string& version) const {
  return {"ready", version, can_install()};
}

UpdateStatus Updater::status() const {
  if (const auto version = pending_.version()) return ready(*version);
  return {"none", std::nullopt, can_install()};
}

Updater::FeedOffer Updater::ask_feed(const std::string& channel, FetchLimits limits) const {
  // The comparator decides before anything is downloaded.
  limits.max_bytes = std::min<size_t>(limits.max_bytes, 1 << 20);
  const std::string feed = env_.feed_base + "/" + channel + "/latest.json";
  if (!is_update_url(feed) || !env_.signing_key || !env_.fetch) return {};
  const Result<std::vector<uint8_t>> manifest = env_.fetch(feed, limits);
  if (!manifest.ok()) return {};
  const ManifestReading reading = read_release_manifest(
      std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size()));
  if (reading.kind == ManifestKind::none) return {FeedAnswer::nothing, {}};
  if (reading.kind != ManifestKind::entry) return {};
  const auto offered = parse_semver(reading.entry.version);
  const auto running = parse_semver(env_.running_version);
  if (!offered || !running) return {};
  if (!update_if_version_differs(*offered, *running)) return {FeedAnswer::nothing, {}};
  if (system_too_old(reading.entry.minimum_system_version, env_.system_version_file)) {
    return {FeedAnswer::nothing, {}};
  }
  return {FeedAnswer::offered, reading.entry};
}

UpdateStatus Updater::check() {
  std::lock_guard check_lock(check_mutex_);
  const std::optional<std::string> waiting = pending_.version();
  // A check that learns nothing keeps a waiting update: it is verified and can still go in.
  const auto failed = [&]() -> UpdateStatus {
    return waiting ? ready(*waiting) : UpdateStatus{"error", {}, can_install()};
  };
  const std::string channel = current_channel();
  const FeedOffer offer = ask_feed(channel, env_.limits);
  if (offer.answer == FeedAnswer::unreadable) return failed();
  if (offer.answer == FeedAnswer::nothing) {
    // The feed offers nothing for this copy any more: a waiting update was withdrawn.
    if (waiting) pending_.withdraw(*waiting);
    return {"none", {}, can_install()};
  }
  if (waiting && *waiting == offer.entry.version) return ready(*waiting);  // no second download

  const Result<std::vector<uint8_t>> package = env_.fetch(offer.entry.url, env_.limits);
  if (!package.ok()) return failed();
  const Result<std::string> trusted_comment = verify_minisign(
      *env_.signing_key, offer.entry.signature_file, package->data(), package->size());
  // The manifest's version is not signed; the trusted comment is, and must name it.
  if (!trusted_comment.ok() ||
      *trusted_comment != expected_trusted_comment(offer.entry.version, channel)) {
    return failed();
  }
  pending_.store({offer.entry.version, *package});
  return ready(offer.entry.version);
}

std::string Updater::current_channel() const {
  return update_channel(env_.channel_setting ? env_.channel_setting() : std::string());
}

Status Updater::install() {
  const auto root = env_.install_root ? env_.install_root() : std::nullopt;
  if (!root) return Status::failure(StatusCode::translocated);
  // The feed may have withdrawn the offer since it was downloaded: ask it again, which drops a
  // withdrawn update (and keeps it when the feed cannot be read).
  check();
  std::optional<PendingEntry> entry = pending_.take();
  if (!entry) return Status::failure(StatusCode::no_update);
  const Status installed = install_package(*root, entry->version, entry->package.data(),
                                           entry->package.size(), env_.running_version);
  if (installed.is_ok()) return installed;
  pending_.put_back(std::move(*entry));
  return Status::failure("install failed: " + installed.text());
}

void Updater::install_at_exit() {
  const auto root = env_.install_root ? env_.install_root() : std::nullopt;
  if (!root || !pending_.version()) return;
  // Only the manifest is asked for, within a short deadline and without the check mutex, which
  // a running download may hold: an offer withdrawn since the download is dropped, while a feed
  // that cannot be read in time leaves the verified update to go in.
  FetchLimits limits = env_.limits;
  limits.total_seconds = kExitCheckSeconds;
  limits.connect_seconds = std::min(limits.connect_seconds, kExitCheckSeconds);
  limits.stall_seconds = std::min(limits.stall_seconds, kExitCheckSeconds);
  std::optional<PendingEntry> entry = pending_.take();
  if (!entry) return;
  if (ask_feed(current_channel(), limits).answer == FeedAnswer::nothing) return;
  install_package(*root, entry->version, entry->package.data(), entry->package.size(),
                  env_.running_version);
}

}  // namespace orvane
