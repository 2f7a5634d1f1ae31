// What only the POSIX backend does: the stop signals, and a wait for a lock that a signal
// ends. Also the FIFO, links, modes and owners that the backends' shared tests ask for.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Platform.h"
#include "TestUtil.h"

bool MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0644) == 0;
}

std::string MakeLink(const std::string& target, const std::string& link, bool, bool) {
  return symlink(target.c_str(), link.c_str()) == 0 ? "" : plat::LastErrorText();
}

void RemoveLinks() {}  // the test's own clean-up removes them

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {
// Root can give the page away, and so test that its owner is kept.
const uid_t kOtherOwner = 1;
}  // namespace

void MakeReadOnly(const std::string& path) {
  chmod(path.c_str(), 0440);
  if (geteuid() == 0) chown(path.c_str(), kOtherOwner, kOtherOwner);
}

void MakeWritable(const std::string& path) {
  chmod(path.c_str(), 0640);
}

std::string KeptOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "gone";
  return "mode " + std::to_string(st.st_mode & 07777) + " owner " + std::to_string(st.st_uid) +
         ":" + std::to_string(st.st_gid);
}

std::string SavedWritableAndKept(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "gone";
  std::string amiss;
  if ((st.st_mode & 07777) != 0640) amiss += "mode " + std::to_string(st.st_mode & 07777) + " ";
  const uid_t owner = geteuid() == 0 ? kOtherOwner : geteuid();
  if (st.st_uid != owner) amiss += "owner " + std::to_string(st.st_uid);
  return amiss;
}

// SIGINT, SIGTERM and SIGHUP ask the run to stop instead of killing it; one that was ignored
// from the start (nohup) stays ignored.
TEST(StopSignalPosix, SignalsAskTheRunToStop) {
  struct sigaction saved[3];
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  signal(SIGHUP, SIG_IGN);
  plat::InitProcess();
  plat::tStopFlag& stop = plat::ProcessStopFlag();
  for (int sig : {SIGINT, SIGTERM}) {
    stop.Forget();
    raise(sig);
    EXPECT_EQ(stop.Signal(), sig);
  }
  stop.Forget();
  raise(SIGHUP);
  EXPECT_EQ(stop.Signal(), 0);
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

// A wait for a lock that another run holds returns when the run is asked to stop.
TEST(StopSignalPosix, AStopEndsAWaitForALock) {
  using L = plat::tDirectoryLock;
  struct sigaction saved;
  sigaction(SIGTERM, nullptr, &saved);
  plat::InitProcess();
  plat::tStopFlag& stop = plat::ProcessStopFlag();
  stop.Forget();
  tScopedTempDir dir;
  L holder, waiter;
  ASSERT_EQ(holder.Try(dir.Path(), L::Exclusive), L::Taken);
  ASSERT_EQ(waiter.Try(dir.Path(), L::Exclusive), L::Busy);
  std::atomic<bool> done = false;
  L::tResult result = L::Taken;
  std::thread wait([&] {
    result = waiter.Wait(stop);
    done = true;
  });
  // Again and again: the first may come before the wait has begun.
  for (int i = 0; i < 250 && !done; ++i) {
    pthread_kill(wait.native_handle(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  wait.join();
  EXPECT_EQ(result, L::Busy);
  stop.Forget();
  sigaction(SIGTERM, &saved, nullptr);
}
