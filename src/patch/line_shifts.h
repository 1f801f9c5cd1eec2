// Where --relocate moved the lines of a diff. From a shift's line on, up to
// the next shift's, every offset the lines name (both of a hunk header's,
// and a dump line's) is moved by the same amount, so that each later
// reading of the dump sees the diff as if it had been made from FILE; the
// size lines move by the amount FILE's size differs from the one the diff
// expects. An amount is added modulo 2^64: one that moves back is the
// two's complement of how far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlorn {

struct LineShift {
  std::uint64_t line = 0;  // the first line it moves
  std::uint64_t by = 0;
  std::uint64_t unit = 0;  // the hunk (or run of lines) moved, from 1
  std::uint64_t at = 0;    // where in FILE it starts now
  bool hunk = false;       // a hunk, else lines at equal offsets
};

struct LineShifts {
  bool active = false;           // else no line moves
  std::vector<LineShift> moves;  // in order of line
  std::uint64_t sizeBy = 0;
};

// Nothing moves, and nothing is kept of an earlier run's moves but their
// room.
inline void clearShifts(LineShifts& shifts) {
  shifts.active = false;
  shifts.moves.clear();
  shifts.sizeBy = 0;
}

// The amount line n's offsets move by.
inline std::uint64_t shiftOf(const LineShifts& shifts, std::uint64_t n) {
  if (!shifts.active) return 0;
  std::size_t low = 0, high = shifts.moves.size();
  while (low < high) {
    std::size_t mid = low + (high - low) / 2;
    if (shifts.moves[mid].line <= n)
      low = mid + 1;
    else
      high = mid;
  }
  return low == 0 ? 0 : shifts.moves[low - 1].by;
}

}  // namespace tavlorn
