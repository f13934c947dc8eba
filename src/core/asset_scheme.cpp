#include "src/core/asset_scheme.h"

#include <cstring>
#include <string>

#include "src/config/app_config.h"
#include "src/core/asset_lookup.h"
#include "src/core/asset_stream.h"

namespace orvane {
namespace {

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

// Handed over as a stream the view reads as it goes: the bytes are decoded on GIO's worker
// threads as they are read (the stream is not pollable), never in full before the first leaves.
void finish_with_asset(WebKitURISchemeRequest* request, const EmbeddedAsset& asset) {
  GInputStream* stream = asset_stream_new(asset);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, -1);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string type(content_type_for(asset.path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (is_html_path(asset.path)) {
    const std::string policy = served_content_security_policy(app_config());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  // The page sees no content type unless it is among the response headers; the runtime module
  // compiles while it arrives only when it comes as application/wasm.
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // Takes ownership of the headers.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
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
  finish_with_asset(request, *asset);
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
