// A test seam of the platform layer: failures of the system calls that save a file, made
// to order. Only the backends and tests include this header; a test hands its fault to the
// tDirectory the files are saved through (the programs hand none), so for a program the seam
// is a test of a null pointer.
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

// The new files of a tDirectory made with a tInjectedFault fail at `Step` (a replacement's
// start, write, close or rename; CreateFileIfAbsent's start, write or close) with the
// system error `Code` (an errno value on POSIX, a GetLastError code on Windows), a write
// only once `BytesBefore` more bytes went through. Each backend's clean-up and message then
// run as for a real failure.
class tInjectedFault {
 public:
  enum tStep { Write, Close, Rename, Start };
  tInjectedFault(tStep step, int code, size_t bytesBefore = 0)
      : Step(step), Code(code), BytesBefore(bytesBefore) {}
  // No failure: `pause` runs each time a new file starts (or reaches `step`), so that
  // a test can change or look at the directory between the look at a page and its save.
  explicit tInjectedFault(std::function<void()> pause, tStep step = Start)
      : Step(step), Code(0), BytesBefore(0), pause_(std::move(pause)) {}
  tInjectedFault(const tInjectedFault&) = delete;
  tInjectedFault& operator=(const tInjectedFault&) = delete;

  // For the backends: the error code when the call at `step` must fail now under `fault`
  // (null: never), else 0. A write that may still pass some bytes gets its `size` cut to
  // them instead.
  static int Fails(tInjectedFault* fault, tStep step, size_t* size = nullptr) {
    if (!fault || fault->Step != step) return 0;
    if (fault->pause_) fault->pause_();
    if (step == Write && fault->BytesBefore > 0) {
      if (*size > fault->BytesBefore) *size = fault->BytesBefore;
      fault->BytesBefore -= *size;
      return 0;
    }
    return fault->Code;
  }

  const tStep Step;
  const int Code;
  size_t BytesBefore;

 private:
  std::function<void()> pause_;
};

}  // namespace plat
