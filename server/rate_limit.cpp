// SPDX-License-Identifier: MIT
#include "rate_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Past this many addresses the full buckets are forgotten (an address that
// came back would find a full bucket anyway), so a crowd of addresses cannot
// grow the table without end.
constexpr size_t MAX_BUCKETS = 100000;

}  // namespace

bool RateLimiter::Take(const std::string& address, int& retryAfter) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (buckets_.size() >= MAX_BUCKETS) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double seconds = std::chrono::duration<double>(now - it->second.last).count();
      it = it->second.tokens + seconds * perSecond_ >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
    bucket.last = now;
  }
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return true;
  }
  retryAfter = static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond_));
  return false;
}
