// SPDX-License-Identifier: MIT
// zumbo-server's command line.
#pragma once

#include <string>

struct ServerOptions {
  std::string dataDir;       // --data: the SQLite file, and the folder the server may write
  std::string bind = "127.0.0.1";
  int port = 8080;
  std::string webDir;        // --web: the page's files, served at /
  std::string databaseUrl;   // --database postgresql://...; empty: SQLite in dataDir
  int workers = 0;           // --workers: verifier processes; 0 = one per core
  int queue = -1;            // --queue: runs waiting past the busy workers; -1 = 4 per worker
  double ratePerMinute = 10; // --rate: submissions a minute per address (and the burst)
  bool trustProxy = false;   // --trust-proxy: the address is X-Forwarded-For's last one
  bool verifier = false;     // --verifier: run as a worker process (the server starts these itself)
};

extern const char* const SERVER_USAGE;

bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error);
