// SPDX-License-Identifier: MIT
// The HTTP API (docs/server.md is its contract): routes on a cpp-httplib
// server, answers in JSON, errors as {"error": "..."}.
#pragma once

namespace httplib {
class Server;
}
class Store;
class VerifierPool;
class RateLimiter;

struct Api {
  Store* store;
  VerifierPool* pool;
  RateLimiter* limiter;
  bool trustProxy;
};

// Adds the routes; api must outlive the server.
void AddApiRoutes(httplib::Server& server, Api& api);
