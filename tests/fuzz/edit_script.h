// NEW made from OLD and the rest of a fuzz input read as an edit script:
// per edit a byte of kind (insert, delete, replace), a byte of place (a
// share of NEW's length so far), a byte of count (below `counts`), then the
// bytes to put in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string editedCopy(const std::string& before,
                              const std::uint8_t* script, std::size_t left,
                              std::size_t counts) {
  std::string after = before;
  while (left >= 3) {
    std::uint8_t kind = script[0] % 3;
    std::size_t place =
        after.empty() ? 0
                      : (script[1] * after.size() / 255) % (after.size() + 1);
    std::size_t count = script[2] % counts;
    script += 3;
    left -= 3;
    std::size_t take = count < left ? count : left;
    std::string bytes(reinterpret_cast<const char*>(script), take);
    script += take;
    left -= take;
    if (kind == 0) {
      after.insert(place, bytes);
    } else if (kind == 1) {
      after.erase(place, count);
    } else {
      after.replace(place, bytes.size(), bytes);
    }
  }
  return after;
}
