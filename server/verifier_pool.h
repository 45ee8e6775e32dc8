// SPDX-License-Identifier: MIT
// Verifications run in worker processes, never in the server's own: the game
// keeps its state in globals, so one process plays one run at a time. Each
// worker is this same program started again with --verifier (a fresh exec,
// not a fork of the threaded server), kept running from run to run; one
// thread of the server feeds each worker. Runs wait in a bounded queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "verify.h"

struct VerifyResult {
  bool ok = false;     // false: the worker failed (error says how); not the player's fault
  Verdict verdict;
  std::string error;
};

class VerifierPool {
 public:
  // workers processes of `program --verifier`; at most queueLimit runs wait
  // beyond those the idle workers are about to take.
  VerifierPool(const std::string& program, int workers, int queueLimit);
  ~VerifierPool();
  // Plays the run and calls done with the result, on a worker's thread;
  // false at once when the queue is full.
  bool Submit(const std::string& runText, std::function<void(const VerifyResult&)> done);
  int Workers() const { return static_cast<int>(threads_.size()); }

 private:
  struct Job {
    std::string runText;
    std::function<void(const VerifyResult&)> done;
  };
  void Serve();

  std::string program_;
  size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  size_t idle_ = 0;  // workers waiting for a run
  std::vector<std::thread> threads_;
};

// The worker's side (zumbo-server --verifier): runs from standard input,
// verdicts to standard output, until standard input ends. Exit code 0.
int RunVerifierWorker();
