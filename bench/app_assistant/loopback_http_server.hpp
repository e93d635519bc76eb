#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 for the transport benchmarks, on a
// thread of its own (a blocking client such as libcurl cannot share the
// thread with it). Each connection carries one request: the server reads it
// whole (head and Content-Length body), answers 200 with a fixed body and
// "Connection: close", and closes.
//
// With `quick_ack` the server acknowledges every piece it reads at once
// instead of delaying the acknowledgement (up to 40 ms on Linux). Qt's HTTP
// client leaves Nagle's algorithm on, so the last piece of a large request
// waits for that acknowledgement; curl turns it off. Both figures are
// reported: with a delaying server the wait is the kernel's, not the
// transport's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tonvel_bench {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer(std::string answer_body, bool quick_ack) : body_(std::move(answer_body)), quick_ack_(quick_ack) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    head_ = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
            "\r\nConnection: close\r\n\r\n";
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  void serve() {
    while (!stop_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // As servers do: the head and the body leave without waiting for an
      // acknowledgement of the head.
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      if (read_request(client, quick_ack_)) {
        write_all(client, head_);
        write_all(client, body_);
      }
      ::close(client);
    }
  }

  static bool read_request(int client, bool quick_ack) {
    std::string request;
    char buffer[64 * 1024];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || request.size() < wanted) {
      if (quick_ack) {
        // The kernel falls back to delayed acknowledgements by itself, so
        // this is asked again before each read.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
      }
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) return false;
      request.append(buffer, static_cast<std::size_t>(n));
      if (wanted != std::string::npos) continue;
      const std::size_t head_end = request.find("\r\n\r\n");
      if (head_end == std::string::npos) continue;
      std::size_t length = 0;
      for (const char* name : {"Content-Length: ", "content-length: "}) {
        const std::size_t at = request.find(name);
        if (at != std::string::npos && at < head_end) length = std::strtoull(request.c_str() + at + 16, nullptr, 10);
      }
      wanted = head_end + 4 + length;
    }
    return true;
  }

  static void write_all(int client, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(client, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::string body_;
  std::string head_;
  bool quick_ack_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// 100 KB of JSON text, the size of a long answer or a long transcript.
inline std::string hundred_kilobytes_of_json() {
  std::string text = "{\"content\":[{\"type\":\"text\",\"text\":\"";
  text.append(100 * 1024 - text.size() - 4, 'a');
  text.append("\"}]}");
  return text;
}

// The median of per-request wall times, in milliseconds.
inline double median_ms(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

}  // namespace tonvel_bench
