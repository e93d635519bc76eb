// libcurl on the same loopback server as BM_TransportLoopback100KB: a fresh
// easy handle per request (no connection kept, as our transport keeps
// none), the same 100 KB each way. Built only where libcurl is installed.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "loopback_http_server.hpp"

namespace {

std::size_t keep_bytes(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_CurlLoopback100KB(benchmark::State& state) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    state.SkipWithError("libcurl could not start");
    return;
  }
  const std::string payload = tonvel_bench::hundred_kilobytes_of_json();
  tonvel_bench::LoopbackHttpServer server(payload, state.range(0) != 0);
  const std::string url = server.url("/v1/messages");
  curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
  // Without this, curl waits up to a second for "100 Continue" before
  // sending a body over 1 KB.
  headers = curl_slist_append(headers, "Expect:");
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, payload.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep_bytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (code != CURLE_OK || status != 200 || answer.size() != payload.size()) {
      state.SkipWithError("the loopback request failed");
      break;
    }
  }
  curl_slist_free_all(headers);
  state.counters["median_ms"] = tonvel_bench::median_ms(seconds);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(payload.size()));
}

BENCHMARK(BM_CurlLoopback100KB)->ArgName("quick_ack")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
