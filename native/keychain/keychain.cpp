/*
 * Stores, reads and deletes one secret per account in the default Secret Service collection
 * through libsecret. Each operation first opens that collection, and goes on only when it is
 * reachable and unlocked. Items are matched by schema, service and account. Reads report found,
 * not found or an error, and keychain_get repeats only the errors; writes and deletes are tried
 * once. All calls are synchronous and block the calling thread.
 */
#include "native/keychain/keychain.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <memory>
#include <thread>

#include "native/keychain/keychain_retry.h"

namespace orvane {

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Without this test, assigning an object to itself would wipe its own value.
  if (this != &other) {
    // The old secret is cleansed before the move, which may release its buffer unerased.
    wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

void SecretBytes::wipe() {
  // OPENSSL_cleanse is not optimised away as a plain memset before a release may be. It has to
  // come before clear, which sets the size to 0.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

namespace {

const SecretSchema* item_schema() {
  static const SecretSchema schema = {ORVANE_BUNDLE_ID,
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Owns the list and one reference to each item, so callers may return early at any point.
struct ItemList {
  GList* items = nullptr;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// The table has no free functions and only borrows its strings: `account` must outlive it.
struct AttributeTable {
  GHashTable* table;
  explicit AttributeTable(const std::string& account)
      : table(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(ORVANE_BUNDLE_ID));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  }
  ~AttributeTable() { g_hash_table_unref(table); }
};

// The default collection, only when it is reachable and unlocked. Anything else is a status:
// a locked collection may hide items, so its "no such item" proves nothing.
GPtr<SecretCollection> open_default_collection(int32_t& status) {
  GError* error = nullptr;
  GPtr<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!service) {
    g_clear_error(&error);
    status = kKeychainUnavailable;
    return nullptr;
  }
  GPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  // Null can also come without an error, when no default collection exists; g_clear_error accepts
  // that.
  if (!collection) {
    g_clear_error(&error);
    status = kKeychainUnavailable;
    return nullptr;
  }
  if (secret_collection_get_locked(collection.get())) {
    status = kKeychainLocked;
    return nullptr;
  }
  status = 0;
  return collection;
}

// Items of this account in the collection; false when the search itself failed.
bool search_items(SecretCollection* collection, const std::string& account, ItemList& out) {
  AttributeTable attributes(account);
  GError* error = nullptr;
  out.items = secret_collection_search_sync(collection, item_schema(), attributes.table,
                                            SECRET_SEARCH_ALL, nullptr, &error);
  // An empty result is a null list as well, so only the error tells "nothing found" from "search
  // failed".
  if (error) {
    g_clear_error(&error);
    return false;
  }
  return true;
}

KeychainRead read_error(int32_t status) {
  KeychainRead r;
  r.kind = KeychainReadKind::error;
  r.status = status;
  return r;
}

}  // namespace

// One attempt, without a retry. An item counts as not found only after a search that succeeded in
// an unlocked collection; every other obstacle is an error, so a caller does not take a locked or
// absent service for a missing secret.
KeychainRead keychain_read(const std::string& account) {
  int32_t status = 0;
  GPtr<SecretCollection> collection = open_default_collection(status);
  if (!collection) return read_error(status);
  ItemList found;
  if (!search_items(collection.get(), account, found)) return read_error(kKeychainUnavailable);
  if (!found.items) {
    KeychainRead r;
    r.kind = KeychainReadKind::not_found;
    r.status = kKeychainItemNotFound;
    return r;
  }
  auto* item = static_cast<SecretItem*>(found.items->data);
  // An item carries its own lock state, so it is checked even though the collection is unlocked.
  if (secret_item_get_locked(item)) return read_error(kKeychainLocked);
  GError* error = nullptr;
  // The search did not ask for secrets, so the value must be loaded before it can be fetched.
  if (!secret_item_load_secret_sync(item, nullptr, &error)) {
    g_clear_error(&error);
    return read_error(kKeychainUnavailable);
  }
  SecretValue* value = secret_item_get_secret(item);
  if (!value) return read_error(kKeychainParam);
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  KeychainRead r;
  r.kind = KeychainReadKind::found;
  // The bytes belong to `value`, so they are taken over before the unref below. A stored empty
  // secret is still "found", with the value left empty.
  if (length > 0) r.value = SecretBytes(reinterpret_cast<const uint8_t*>(bytes), length);
  secret_value_unref(value);
  return r;
}

// Found and not_found are final answers and end the loop at once. The first read counts as an
// attempt, and no pause follows the last: with a limit of 3, constant errors would give three
// reads and two pauses.
KeychainRead read_with_retry(const std::function<KeychainRead()>& read_once,
                             const std::function<void()>& pause) {
  KeychainRead result = read_once();
  for (int attempt = 1; attempt < kKeychainReadAttempts && result.kind == KeychainReadKind::error;
       ++attempt) {
    pause();
    result = read_once();
  }
  return result;
}

KeychainRead keychain_get(const std::string& account) {
  return read_with_retry([&] { return keychain_read(account); },
                         [] { std::this_thread::sleep_for(kKeychainRetryDelay); });
}

// Every failure gives the same status code, so the caller cannot tell a locked collection from an
// unavailable one.
Status keychain_set(const std::string& account, const uint8_t* data, size_t size) {
  const Status failed = Status::failure(StatusCode::keychain_write_failed);
  int32_t status = 0;
  GPtr<SecretCollection> collection = open_default_collection(status);
  if (!collection) return failed;
  static const char empty = 0;
  // An empty secret gets a pointer to a static byte, so `data` may be null when `size` is 0. The
  // length is passed explicitly, since libsecret reads a negative one as "NUL-terminated".
  SecretValue* value = secret_value_new(size ? reinterpret_cast<const gchar*>(data) : &empty,
                                        static_cast<gssize>(size), "application/octet-stream");
  AttributeTable attributes(account);
  GError* error = nullptr;
  // Replace keeps one item per account: a second write updates the value in place.
  GPtr<SecretItem> item(secret_item_create_sync(collection.get(), item_schema(), attributes.table,
                                                account.c_str(), value, SECRET_ITEM_CREATE_REPLACE,
                                                nullptr, &error));
  // Our reference is dropped on both paths, before the result is looked at.
  secret_value_unref(value);
  if (!item) {
    g_clear_error(&error);
    return failed;
  }
  return Status::ok();
}

// Best effort: nothing is reported, and when the collection cannot be opened or searched, nothing
// is deleted.
void keychain_delete(const std::string& account) {
  int32_t status = 0;
  GPtr<SecretCollection> collection = open_default_collection(status);
  if (!collection) return;
  ItemList found;
  if (!search_items(collection.get(), account, found)) return;
  for (GList* l = found.items; l; l = l->next) {
    // Each item gets a fresh error, so one failed deletion does not keep the rest from being
    // tried.
    GError* error = nullptr;
    secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, &error);
    g_clear_error(&error);
  }
}

}  // namespace orvane
