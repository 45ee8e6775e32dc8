// SPDX-License-Identifier: MIT
// A store's few database connections, lent one at a time to the request
// threads; a request that finds none free waits for one to come back.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

template <typename Connection>
class ConnectionPool {
 public:
  // While the store opens, before any request.
  void Add(Connection connection) { free_.push_back(connection); }
  // Every connection, for closing them when the store goes (none is lent then).
  const std::vector<Connection>& All() const { return free_; }

  // One connection for one operation, given back when it goes.
  class Lease {
   public:
    explicit Lease(ConnectionPool& pool) : pool_(pool) {
      std::unique_lock<std::mutex> lock(pool.mutex_);
      pool.returned_.wait(lock, [&] { return !pool.free_.empty(); });
      db = pool.free_.back();
      pool.free_.pop_back();
    }
    ~Lease() {
      {
        std::lock_guard<std::mutex> lock(pool_.mutex_);
        pool_.free_.push_back(db);
      }
      pool_.returned_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection db;

   private:
    ConnectionPool& pool_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<Connection> free_;
};
