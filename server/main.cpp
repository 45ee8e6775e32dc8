// SPDX-License-Identifier: MIT
// zumbo-server: the world's score table. Every submitted run is played again
// with the game's own code before its score counts (docs/server.md).
#include <httplib.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "api.h"
#include "options.h"
#include "rate_limit.h"
#include "store.h"
#include "verifier_pool.h"

namespace {

// Request threads: enough that submissions waiting for their verdict leave
// room for the score tables.
constexpr int HTTP_THREADS = 64;

// Set just before listening starts and cleared once it ends, so a signal that arrives outside that
// span finds nullptr and changes nothing.
httplib::Server* Running = nullptr;

// Stopping the server makes listen_after_bind return, after which main clears Running and exits
// with 0.
void StopOnSignal(int) {
  if (Running) Running->stop();
}

// Gives the verifier pool the path of this very executable. readlink does not end the text with a
// zero, so the string is built from the returned length n. When /proc cannot be read, argv[0] is
// used instead.
std::string OwnProgram(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  return argv0;
}

// Each startup failure prints one line to stderr and makes 2 the exit status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zumbo-server: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  std::string error;
  if (!ParseServerOptions(argc, argv, options, error)) return Fail(error + " (" + SERVER_USAGE + ")");
  // A worker returns here, before the data folder or any store is touched.
  if (options.verifier) return RunVerifierWorker();

  std::error_code ec;
  // The error code only keeps create_directories from throwing; the is_directory check that
  // follows decides whether startup goes on.
  std::filesystem::create_directories(options.dataDir, ec);
  if (!std::filesystem::is_directory(options.dataDir)) return Fail("cannot make the data folder " + options.dataDir);
  std::unique_ptr<Store> store = OpenStore(options.dataDir, options.databaseUrl, error);
  if (!store) return Fail(error);

  // hardware_concurrency may report 0, so the max keeps at least one worker. For example, 8 cores
  // and no options give 8 workers and a queue of 32.
  const int workers = options.workers > 0 ? options.workers : std::max(1u, std::thread::hardware_concurrency());
  VerifierPool pool(OwnProgram(argv[0]), workers, options.queue >= 0 ? options.queue : 4 * workers);
  // The burst equals the rate: --rate 10 gives 10 tokens at once, refilled at 10/60 of a token a
  // second.
  RateLimiter limiter(options.ratePerMinute, options.ratePerMinute);
  Api api{store.get(), &pool, &limiter, options.trustProxy};

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
  AddApiRoutes(server, api);
  if (!options.webDir.empty() && !server.set_mount_point("/", options.webDir)) {
    return Fail("cannot serve the page from " + options.webDir + ": no such folder");
  }
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");

  int port = options.port;
  if (port == 0) {
    // Port 0 lets the system pick a free port; that port is returned and printed below, while the
    // failure message names the port that was asked for.
    port = server.bind_to_any_port(options.bind);
  } else if (!server.bind_to_port(options.bind, port)) {
    port = -1;
  }
  if (port < 0) return Fail("cannot listen on " + options.bind + " port " + std::to_string(options.port));
  std::printf("zumbo-server: listening on http://%s:%d/ (%s, %d verifier%s)\n", options.bind.c_str(), port,
              store->Kind(), workers, workers == 1 ? "" : "s");
  // The banner is flushed at once, in case stdout is a pipe or a file.
  std::fflush(stdout);
  Running = &server;
  std::signal(SIGTERM, StopOnSignal);
  std::signal(SIGINT, StopOnSignal);
  server.listen_after_bind();
  Running = nullptr;
  return 0;
}
