#include "TempName.h"

#include <cstdint>

#include "Platform.h"

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kHexDigits = 16;

// FNV-1a over a fixed tag, the page's name and the process number: a check value that a
// name of someone else's file matches only by a chance of one in 2^64.
uint64_t CheckValue(std::string_view base, std::string_view pid) {
  uint64_t h = 0xcbf29ce484222325u;
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 0x100000001b3u;
    }
  };
  mix("helptools replacement\n");
  mix(base);
  mix("\n");
  mix(pid);
  return h;
}

std::string Hex(uint64_t value) {
  std::string out(kHexDigits, '0');
  for (size_t i = kHexDigits; i-- > 0; value >>= 4) out[i] = "0123456789abcdef"[value & 15];
  return out;
}

}  // namespace

std::string TempNameFor(std::string_view base, unsigned long pid) {
  const std::string digits = std::to_string(pid);
  auto named = [&](std::string_view page) {
    return "." + std::string(page) + "." + digits + "-" + Hex(CheckValue(page, digits)) +
           std::string(kSuffix);
  };
  std::string name = named(base);
  if (plat::NameLength(name) <= plat::kMaxNameLength) return name;
  // Too long for the file system, whose limit the page's name keeps: the page's name is cut
  // to a prefix, whole characters only, and a check value of the whole name follows it, so
  // that two long names with one prefix get two temporary names.
  const std::string whole = "~" + Hex(CheckValue(base, "long name"));
  std::string_view prefix = base;
  do {
    // The last character goes: its continuation bytes (10xxxxxx), then its first byte.
    unsigned char gone;
    do {
      gone = static_cast<unsigned char>(prefix.back());
      prefix.remove_suffix(1);
    } while (!prefix.empty() && (gone & 0xC0) == 0x80);
    name = named(std::string(prefix) + whole);
  } while (!prefix.empty() && plat::NameLength(name) > plat::kMaxNameLength);
  return name;
}

bool IsTempName(std::string_view name) {
  // "." base "." pid "-" hex ".tmp", with a base and a pid of at least one character each.
  if (name.size() < 1 + 1 + 1 + 1 + 1 + kHexDigits + kSuffix.size() || name[0] != '.' ||
      !name.ends_with(kSuffix))
    return false;
  const std::string_view hex = name.substr(name.size() - kSuffix.size() - kHexDigits, kHexDigits);
  const std::string_view rest = name.substr(0, name.size() - kSuffix.size() - kHexDigits);
  if (rest.back() != '-') return false;
  const size_t dot = rest.find_last_of('.', rest.size() - 2);
  if (dot == 0 || dot == std::string_view::npos) return false;
  const std::string_view pid = rest.substr(dot + 1, rest.size() - dot - 2);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return hex == Hex(CheckValue(rest.substr(1, dot - 1), pid));
}

void RemoveLeftoverTempFiles(const std::string& dir) {
  for (const std::string& name : plat::ListDirectory(dir + "*"))
    if (IsTempName(name)) plat::RemoveFile(dir + name);
}

void RemoveLeftoverTempFiles(const plat::tDirectory& dir, const std::string& relFolder) {
  plat::RemoveFilesBeneath(dir, relFolder, IsTempName);
}
