/*
 * Collects the https loopback endpoints among the service and site addresses, then fetches and
 * checks their certificates on a worker thread, because connecting and handshaking block. The main
 * thread takes over again in on_verified, which registers the certificates with the web context
 * and then calls done. One TrustJob carries everything between these steps and is owned by the
 * GTask once that exists.
 */
#include "src/core/test_hooks/loopback_trust.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "src/host_base/app_state.h"

namespace orvane {
namespace {

struct Endpoint {
  std::string host;
  int port = 443;
};

// Needs no lock: the worker fills verified before the task returns, and on_verified reads it only
// afterwards. The context is borrowed and must outlive the task.
struct TrustJob {
  std::string ca_path;
  std::vector<Endpoint> endpoints;
  std::vector<GTlsCertificate*> verified;  // filled by the worker
  WebKitWebContext* context = nullptr;
  void (*done)() = nullptr;
};

bool is_loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

void add_loopback_endpoint(std::vector<Endpoint>& out, const std::string& base) {
  GUri* uri = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return;
  const char* host = g_uri_get_host(uri);
  if (host && is_loopback(host) && g_strcmp0(g_uri_get_scheme(uri), "https") == 0) {
    // An address without an explicit port yields -1 here, so https on localhost becomes port 443.
    int port = g_uri_get_port(uri);
    out.push_back({host, port > 0 ? port : 443});
  }
  g_uri_unref(uri);
}

// Returns a new reference, which free_job later drops, or null when connecting or the handshake
// fails.
GTlsCertificate* verified_peer_certificate(const Endpoint& endpoint, GTlsDatabase* database) {
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, 5);
  GSocketConnection* tcp = g_socket_client_connect_to_host(client, endpoint.host.c_str(),
                                                           endpoint.port, nullptr, nullptr);
  g_object_unref(client);
  if (!tcp) return nullptr;
  GSocketConnectable* identity = g_network_address_new(endpoint.host.c_str(), endpoint.port);
  GIOStream* tls = g_tls_client_connection_new(G_IO_STREAM(tcp), identity, nullptr);
  g_object_unref(identity);
  GTlsCertificate* result = nullptr;
  if (tls) {
    // Must come before the handshake, which checks the peer against this database instead of the
    // system's.
    g_tls_connection_set_database(G_TLS_CONNECTION(tls), database);
    // The handshake fails unless the presented chain verifies against the test CA.
    if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr)) {
      if (GTlsCertificate* peer = g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(tls)))
        result = G_TLS_CERTIFICATE(g_object_ref(peer));
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
  }
  g_object_unref(tcp);
  return result;
}

void verify_in_thread(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* job = static_cast<TrustJob*>(task_data);
  GTlsDatabase* database = g_tls_file_database_new(job->ca_path.c_str(), nullptr);
  if (database) {
    for (const auto& endpoint : job->endpoints)
      if (GTlsCertificate* cert = verified_peer_certificate(endpoint, database))
        job->verified.push_back(cert);
    g_object_unref(database);
  }
  // Returned even when the CA file did not load or no endpoint verified, so on_verified runs and
  // done is still called.
  g_task_return_boolean(task, TRUE);
}

void on_verified(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<TrustJob*>(g_task_get_task_data(G_TASK(result)));
  for (GTlsCertificate* cert : job->verified) {
    for (const char* host : {"127.0.0.1", "localhost"})
      webkit_web_context_allow_tls_certificate_for_host(job->context, cert, host);
  }
  // Comes last, so that whatever done starts finds the certificates already allowed.
  job->done();
}

void free_job(gpointer data) {
  auto* job = static_cast<TrustJob*>(data);
  for (GTlsCertificate* cert : job->verified) g_object_unref(cert);
  delete job;
}

}  // namespace

void trust_test_ca_for_loopback(WebKitWebContext* context, void (*done)()) {
  const char* ca = std::getenv("ORVANE_TEST_CA");
  auto* job = new TrustJob{ca ? ca : "", {}, {}, context, done};
  if (!job->ca_path.empty()) {
    add_loopback_endpoint(job->endpoints, service_base());
    if (site_base() != service_base()) add_loopback_endpoint(job->endpoints, site_base());
  }
  // Also covers an unset or empty ORVANE_TEST_CA, since no endpoints are collected then. No task
  // exists yet, so the job is deleted by hand.
  if (job->endpoints.empty()) {
    delete job;
    done();
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, on_verified, nullptr);
  g_task_set_task_data(task, job, free_job);
  g_task_run_in_thread(task, verify_in_thread);
  // The running task holds its own reference; the job is freed with the last one, after
  // on_verified.
  g_object_unref(task);
}

}  // namespace orvane
