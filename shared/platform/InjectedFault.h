// A test seam of the platform layer: failures of the system calls that save a file, made
// to order. Only the backends and tests include this header; the programs never create a
// fault, so for them Fails() is a load and a compare.
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

// While a tInjectedFault lives, the new files' own call at `Step` (a replacement's start,
// write, close or rename; CreateFileIfAbsent's start, write or close) fails with the
// system error `Code` (an errno value on POSIX, a GetLastError code on Windows), a
// write only once `BytesBefore` more bytes went through. Each backend's clean-up and message
// then run as for a real failure. Only tests create one; it puts back the fault that was in
// force before it, so a test that fails cannot leave its fault behind.
class tInjectedFault {
 public:
  enum tStep { Write, Close, Rename, Start };
  tInjectedFault(tStep step, int code, size_t bytesBefore = 0)
      : Step(step), Code(code), BytesBefore(bytesBefore), previous_(active_) {
    active_ = this;
  }
  // No failure: `pause` runs each time a new file starts (or reaches `step`), so that
  // a test can change or look at the directory between the look at a page and its save.
  explicit tInjectedFault(std::function<void()> pause, tStep step = Start)
      : Step(step), Code(0), BytesBefore(0), previous_(active_), pause_(std::move(pause)) {
    active_ = this;
  }
  ~tInjectedFault() { active_ = previous_; }
  tInjectedFault(const tInjectedFault&) = delete;
  tInjectedFault& operator=(const tInjectedFault&) = delete;

  // For the backends: the error code when the call at `step` must fail now, else 0. A write
  // that may still pass some bytes gets its `size` cut to them instead.
  static int Fails(tStep step, size_t* size = nullptr) {
    tInjectedFault* f = active_;
    if (!f || f->Step != step) return 0;
    if (f->pause_) f->pause_();
    if (step == Write && f->BytesBefore > 0) {
      if (*size > f->BytesBefore) *size = f->BytesBefore;
      f->BytesBefore -= *size;
      return 0;
    }
    return f->Code;
  }

  const tStep Step;
  const int Code;
  size_t BytesBefore;

 private:
  tInjectedFault* previous_;
  std::function<void()> pause_;
  inline static tInjectedFault* active_ = nullptr;
};

}  // namespace plat
