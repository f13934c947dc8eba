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

UpdateStatus Updater::check() {
  std::lock_guard check_lock(check_mutex_);
  const std::optional<std::string> waiting = pending_.version();
  // A check that learns nothing keeps a waiting update: it is verified and can still go in.
  const auto failed = [&]() -> UpdateStatus {
    return waiting ? ready(*waiting) : UpdateStatus{"error", {}, can_install()};
  };
  // The feed offers nothing for this copy any more: a waiting update was withdrawn.
  const auto nothing = [&]() -> UpdateStatus {
    if (waiting) pending_.withdraw(*waiting);
    return {"none", {}, can_install()};
  };
  const std::string channel =
      update_channel(env_.channel_setting ? env_.channel_setting() : std::string());

  // The comparator decides before anything is downloaded.
  FetchLimits manifest_limits = env_.limits;
  manifest_limits.max_bytes = std::min<size_t>(manifest_limits.max_bytes, 1 << 20);
  const std::string feed = env_.feed_base + "/" + channel + "/latest.json";
  if (!is_update_url(feed) || !env_.signing_key || !env_.fetch) return failed();
  const Result<std::vector<uint8_t>> manifest = env_.fetch(feed, manifest_limits);
  if (!manifest.ok()) return failed();
  const ManifestReading reading = read_release_manifest(
      std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size()));
  if (reading.kind == ManifestKind::none) return nothing();
  if (reading.kind != ManifestKind::entry) return failed();
  const auto offered = parse_semver(reading.entry.version);
  const auto running = parse_semver(env_.running_version);
  if (!offered || !running) return failed();
  if (!update_if_version_differs(*offered, *running)) return nothing();
  if (system_too_old(reading.entry.minimum_system_version, env_.system_version_file)) {
    return nothing();
  }
  if (waiting && *waiting == reading.entry.version) return ready(*waiting);  // no second download

  const Result<std::vector<uint8_t>> package = env_.fetch(reading.entry.url, env_.limits);
  if (!package.ok()) return failed();
  const Result<std::string> trusted_comment = verify_minisign(
      *env_.signing_key, reading.entry.signature_file, package->data(), package->size());
  // The manifest's version is not signed; the trusted comment is, and must name it.
  if (!trusted_comment.ok() ||
      *trusted_comment != expected_trusted_comment(reading.entry.version, channel)) {
    return failed();
  }
  pending_.store({reading.entry.version, *package});
  return ready(reading.entry.version);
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
  if (!root) return;
  std::optional<PendingEntry> entry = pending_.take();
  if (!entry) return;
  install_package(*root, entry->version, entry->package.data(), entry->package.size(),
                  env_.running_version);
}

}  // namespace orvane
