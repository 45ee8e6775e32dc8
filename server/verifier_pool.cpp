// SPDX-License-Identifier: MIT
#include "verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

// Passed to posix_spawn so each worker inherits the server's environment.
extern char** environ;

namespace {

// No run of two hours takes a worker this long; one that does is stuck.
constexpr int VERIFY_TIMEOUT_MS = 120000;

// pid and both descriptors are -1 when no process runs. Serve tests pid < 0 to start one.
struct Worker {
  pid_t pid = -1;
  int toWorker = -1;
  int fromWorker = -1;
};

// Closes the pipes, kills the child and reaps it with waitpid so it leaves no zombie. It then
// resets to empty, so the next job starts a fresh process.
void Stop(Worker& worker) {
  if (worker.toWorker >= 0) close(worker.toWorker);
  if (worker.fromWorker >= 0) close(worker.fromWorker);
  if (worker.pid > 0) {
    kill(worker.pid, SIGKILL);
    waitpid(worker.pid, nullptr, 0);
  }
  worker = Worker{};
}

bool Start(const std::string& program, Worker& worker, std::string& error) {
  int in[2], out[2];
  // O_CLOEXEC keeps these ends out of every other spawned child. dup2 in the child gives
  // descriptors 0 and 1 without that flag, so they survive the exec.
  if (pipe2(in, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--verifier"), nullptr};
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here whether or not spawn succeeded. Once the child exits, reads
  // then see end of file.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    error = "cannot start the verifier " + program + ": " + std::strerror(rc);
    close(in[1]);
    close(out[0]);
    return false;
  }
  worker.pid = pid;
  worker.toWorker = in[1];
  worker.fromWorker = out[0];
  return true;
}

// Repeats partial writes until all bytes are sent. EINTR is retried, and 0 or any other error
// fails; with SIGPIPE ignored, a dead reader gives EPIPE here.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One line from the worker, within the time limit.
bool ReadLine(int fd, std::string& line, std::string& error) {
  line.clear();
  char c;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The timeout applies to each wait for a byte, so it bounds silence, not the whole line.
    const int ready = poll(&p, 1, VERIFY_TIMEOUT_MS);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      error = "the verifier took too long";
      return false;
    }
    // One byte at a time, so nothing past the newline is taken from the pipe.
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "the verifier ended unexpectedly";
      return false;
    }
    if (c == '\n') return true;
    line += c;
  }
}

// Request: the length in decimal, a newline, then exactly that many bytes. Answer: one line, "ok"
// with five numbers or "error" with a message. false means the pipe broke or timed out, so the
// caller discards the worker.
bool Exchange(Worker& worker, const std::string& runText, VerifyResult& result) {
  const std::string request = std::to_string(runText.size()) + "\n" + runText;
  if (!WriteAll(worker.toWorker, request)) {
    result.error = "cannot reach the verifier";
    return false;
  }
  std::string line;
  if (!ReadLine(worker.fromWorker, line, result.error)) return false;
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "ok") {
    Verdict& v = result.verdict;
    in >> v.games >> v.score >> v.maxChain >> v.frames >> v.framesRun;
    result.ok = !in.fail();
    if (!result.ok) result.error = "the verifier's answer is garbled";
  } else {
    // Drops the six characters of "error ": "error bad pad" gives "bad pad".
    result.error = line.size() > 6 ? line.substr(6) : "the verifier failed";
  }
  return true;  // the worker is still in step with us
}

}  // namespace

// Only the threads start here. Each thread spawns its worker process on its first job.
VerifierPool::VerifierPool(const std::string& program, int workers, int queueLimit)
    : program_(program), queueLimit_(static_cast<size_t>(queueLimit)) {
  signal(SIGPIPE, SIG_IGN);  // a worker that died shows as a failed write
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool VerifierPool::Submit(const std::string& runText, std::function<void(const VerifyResult&)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Idle threads widen the limit: with queueLimit 4 and two idle threads, up to 6 jobs may wait.
    if (queue_.size() >= queueLimit_ + idle_) return false;
    queue_.push_back(Job{runText, std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void VerifierPool::Serve() {
  Worker worker;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // idle_ counts only threads blocked in this wait, which is what Submit's limit needs.
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_ && queue_.empty()) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    VerifyResult result;
    // On a failed start, done receives ok false with the reason. The next job tries again.
    if (worker.pid < 0 && !Start(program_, worker, result.error)) {
      job.done(result);
      continue;
    }
    if (!Exchange(worker, job.runText, result)) Stop(worker);  // started afresh for the next run
    job.done(result);
  }
  Stop(worker);
}

int RunVerifierWorker() {
  // Nothing of the server's stays open in here (it was exec'd with only
  // what O_CLOEXEC let through, which is nothing of ours, but be sure).
  close_range(3, ~0U, 0);
  // The answers get a descriptor of their own: whatever the game may print
  // goes to standard error and never into them.
  FILE* answers = fdopen(dup(STDOUT_FILENO), "w");
  if (!answers) return 1;
  // The dup keeps the original pipe for answers, while descriptor 1 now points to standard error.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string header, run, error;
  for (;;) {
    header.clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') header += static_cast<char>(c);
    if (c == EOF) return 0;
    // A header that is no number parses as 0, giving an empty run.
    const size_t size = std::strtoull(header.c_str(), nullptr, 10);
    run.resize(size);
    // A short read means input ended mid-run, so the worker exits.
    if (size > 0 && std::fread(run.data(), 1, size, stdin) != size) return 0;
    Verdict v;
    if (VerifyRun(run, v, error)) {
      std::fprintf(answers, "ok %d %lld %d %lld %lld\n", v.games, static_cast<long long>(v.score), v.maxChain,
                  static_cast<long long>(v.frames), static_cast<long long>(v.framesRun));
    } else {
      // The server reads one line per answer, so newlines in the message become spaces.
      for (char& ch : error) if (ch == '\n') ch = ' ';
      std::fprintf(answers, "error %s\n", error.c_str());
    }
    std::fflush(answers);
  }
}
