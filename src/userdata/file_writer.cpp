// SPDX-License-Identifier: MIT
#include "userdata/file_writer.h"

#ifdef __EMSCRIPTEN__

// In a page the write runs at once on the caller's thread; the key is not looked at, so nothing is
// replaced.
void PostFileWrite(std::function<void()> write, const std::string&) { write(); }

void FinishFileWrites() {}

#else

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Job {
  std::string key;
  std::function<void()> write;
};

// The mutex guards queue, writing and stopping; posted wakes Run, idle wakes FinishFileWrites.
struct Writer {
  std::mutex mutex;
  std::condition_variable posted;
  std::condition_variable idle;
  std::deque<Job> queue;
  bool writing = false;
  bool stopping = false;
  std::thread thread;

  // thread is the last member, so the mutex, condition variables and queue exist before Run locks
  // them.
  Writer() : thread([this] { Run(); }) {}

  // At the program's end: what was posted is still written.
  ~Writer() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      stopping = true;
    }
    posted.notify_one();
    thread.join();
  }

  void Run() {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
      posted.wait(hold, [this] { return stopping || !queue.empty(); });
      // Reached only after stopping with nothing queued: every job posted before the destructor
      // still runs before join returns.
      if (queue.empty()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      // Set before unlocking, so FinishFileWrites cannot see an empty queue and return while this
      // job still writes.
      writing = true;
      hold.unlock();
      job.write();
      hold.lock();
      writing = false;
      if (queue.empty()) idle.notify_all();
    }
  }
};

std::unique_ptr<Writer>& Current() {
  static std::unique_ptr<Writer> writer;
  return writer;
}

// A forked child has no writer thread, only the parent's record of one: it
// starts its own when it writes.
void ForgetWriterInChild() { (void)Current().release(); }

Writer& Started() {
  std::unique_ptr<Writer>& writer = Current();
  if (!writer) {
    // Registered once per process; in a forked child the parent's Writer is released, not
    // destroyed.
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetWriterInChild) == 0;
    (void)registered;
    writer = std::make_unique<Writer>();
  }
  return *writer;
}

}  // namespace

void PostFileWrite(std::function<void()> write, const std::string& key) {
  Writer& writer = Started();
  {
    std::lock_guard<std::mutex> hold(writer.mutex);
    bool replaced = false;
    if (!key.empty()) {
      for (Job& job : writer.queue) {
        if (job.key != key) continue;
        // The new write takes the queued job's place: posting A with key k, then B, then C with
        // key k runs C then B.
        job.write = std::move(write);
        replaced = true;
        break;
      }
    }
    if (!replaced) writer.queue.push_back(Job{key, std::move(write)});
  }
  writer.posted.notify_one();
}

void FinishFileWrites() {
  std::unique_ptr<Writer>& writer = Current();
  if (!writer) return;
  std::unique_lock<std::mutex> hold(writer->mutex);
  writer->idle.wait(hold, [&] { return writer->queue.empty() && !writer->writing; });
}

#endif
