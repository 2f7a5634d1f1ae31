#include "Stop.h"

#include "Errors.h"
#include "Platform.h"

bool StopAsked() {
  return plat::StopSignal() != 0;
}

void StopRun(const std::string& line) {
  throw tStopped(line, plat::StopSignal());
}

std::string GroupedNumber(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
