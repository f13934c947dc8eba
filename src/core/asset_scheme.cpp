#include "src/core/asset_scheme.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "src/config/app_config.h"
#include "src/core/asset_lookup.h"

namespace orvane {
namespace {

struct ServedAsset {
  const EmbeddedAsset* asset = nullptr;
  MappedBytes bytes;
  bool ok = false;
};

void free_served(gpointer data) {
  delete static_cast<ServedAsset*>(data);
}

void finish_not_found(WebKitURISchemeRequest* request) {
  static const char kBody[] = "Not found";
  GInputStream* stream = g_memory_input_stream_new_from_data(kBody, sizeof kBody - 1, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kBody - 1);
  webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  // As for the assets: the page sees no content type unless it is among the response headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "text/plain");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Serving a large asset leaves freed memory behind in the allocator of the threads that moved
// it (the view's own copies as well as ours); handing it back takes a moment, so a worker does
// it once such an asset has been read.
constexpr std::size_t kLargeAsset = 1 << 20;

void trim_in_thread(GTask* task, gpointer, gpointer, GCancellable*) {
  malloc_trim(0);
  g_task_return_boolean(task, TRUE);
}

void release_served(gpointer data) {
  auto* kept = static_cast<MappedBytes*>(data);
  const bool large = kept->view().size() >= kLargeAsset;
  delete kept;
  if (!large) return;
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_run_in_thread(task, trim_in_thread);
  g_object_unref(task);
}

void finish_with_asset(WebKitURISchemeRequest* request, ServedAsset& served) {
  const std::string_view path = served.asset->path;
  auto* kept = new MappedBytes(std::move(served.bytes));
  GBytes* bytes =
      g_bytes_new_with_free_func(kept->view().data(), kept->view().size(), release_served, kept);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string type(content_type_for(path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (is_html_path(path)) {
    const std::string policy = served_content_security_policy(app_config());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // Takes ownership of the headers.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The compressed bytes of a large asset are pages of the program file that stay in the process
// once read; they are handed back (a later request reads them in again), whole pages only.
void page_out_compressed(const EmbeddedAsset& asset) {
  if (asset.compressed_size < kLargeAsset / 4) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(asset.compressed);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + asset.compressed_size) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_PAGEOUT);
}

// Worker thread: the large files (runtime module, model) take a while to decompress.
void decompress_in_thread(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* served = static_cast<ServedAsset*>(task_data);
  if (auto bytes = decompress_asset(*served->asset)) {
    served->bytes = std::move(*bytes);
    served->ok = true;
  }
  page_out_compressed(*served->asset);
  g_task_return_boolean(task, TRUE);
}

// Main thread, once the worker is done.
void on_decompressed(GObject*, GAsyncResult* result, gpointer user_data) {
  auto* request = static_cast<WebKitURISchemeRequest*>(user_data);
  auto* served = static_cast<ServedAsset*>(g_task_get_task_data(G_TASK(result)));
  if (served->ok) {
    finish_with_asset(request, *served);
  } else {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "asset could not be read");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
  g_object_unref(request);
}

void handle_asset_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const EmbeddedAsset* asset = nullptr;
  if (parsed) {
    const char* host = g_uri_get_host(parsed);
    // Our scheme is not a special one, so "orvane://localhost" keeps an empty path: it is the root.
    const char* path = g_uri_get_path(parsed);
    if (host && std::strcmp(host, "localhost") == 0)
      asset = resolve_asset(embedded_assets(), path && *path ? path : "/");
    g_uri_unref(parsed);
  }
  if (!asset) {
    finish_not_found(request);
    return;
  }
  auto* served = new ServedAsset{asset, MappedBytes(), false};
  GTask* task = g_task_new(nullptr, nullptr, on_decompressed, g_object_ref(request));
  g_task_set_task_data(task, served, free_served);
  g_task_run_in_thread(task, decompress_in_thread);
  g_object_unref(task);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, handle_asset_request, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace orvane
