// SPDX-License-Identifier: MIT
// Submissions per address: a bucket of `burst` tokens per address, filled
// again at `perMinute` a minute. Each server process keeps its own buckets
// (servers behind one balancer each allow the rate).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
 public:
  RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
  // Takes a token for the address; false (and the seconds until the next one
  // in retryAfter) when it has none left.
  bool Take(const std::string& address, int& retryAfter);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
