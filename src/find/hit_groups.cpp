#include "find/hit_groups.h"

namespace tavlorn {

namespace {

std::uint64_t atLeast(std::uint64_t value, std::uint64_t least) {
  return value < least ? least : value;
}

std::uint64_t linesBefore(std::uint64_t line, std::uint64_t context) {
  return line > context ? line - context : 0;
}

// The line after `line` plus `context`, cut to the range's last line.
std::uint64_t lastWithContext(const GroupBuilder& b, std::uint64_t line) {
  std::uint64_t last = line + b.context;
  return last < line || last > b.lastLine ? b.lastLine : last;
}

HitGroup& openGroup(GroupBuilder& b) { return b.groups[b.current]; }
const HitGroup& openGroup(const GroupBuilder& b) { return b.groups[b.current]; }

// Closes the open group; returns it.
const HitGroup* close(GroupBuilder& b) {
  HitGroup& g = openGroup(b);
  b.open = false;
  b.nextLine = g.lastLine + 1;
  b.current ^= 1;
  return &g;
}

void start(GroupBuilder& b, const Hit& hit, std::uint64_t firstLine,
           std::uint64_t hitLine, std::uint64_t hitEndLine) {
  HitGroup& g = openGroup(b);
  g.firstLine = firstLine;
  g.lastLine = lastWithContext(b, hitEndLine);
  g.lastHitLine = hitLine;
  g.hitsEndLine = hitEndLine;
  g.hitCount = 1;
  g.hits[0] = hit;
  b.open = true;
}

}  // namespace

void startGroups(GroupBuilder& builder, std::uint32_t width,
                 std::uint64_t context, std::uint64_t firstLine,
                 std::uint64_t lastLine) {
  builder.width = width;
  builder.context = context;
  builder.firstLine = firstLine;
  builder.lastLine = lastLine;
  builder.nextLine = firstLine;
  builder.open = false;
  builder.current = 0;
}

const HitGroup* addHit(GroupBuilder& b, const Hit& hit, std::size_t length) {
  std::uint64_t line = hit.offset / b.width;
  std::uint64_t endLine = (hit.offset + length - 1) / b.width;
  std::uint64_t wanted =
      atLeast(linesBefore(line, b.context), atLeast(b.firstLine, b.nextLine));
  if (!b.open) {
    start(b, hit, wanted, line, endLine);
    return nullptr;
  }
  HitGroup& g = openGroup(b);
  std::uint64_t newLast = lastWithContext(b, endLine);
  if (newLast < g.lastLine) newLast = g.lastLine;
  bool touches = linesBefore(line, b.context) <= g.lastLine + 1;
  bool roomy = g.hitCount < maxGroupHits &&
               (newLast - g.firstLine + 1) * b.width <= maxGroupSpan;
  if (line == g.lastHitLine || (touches && roomy)) {
    g.hits[g.hitCount++] = hit;
    g.lastLine = newLast;
    g.lastHitLine = line;
    if (endLine > g.hitsEndLine) g.hitsEndLine = endLine;
    return nullptr;
  }
  std::uint64_t first = wanted;
  std::uint64_t carried = 0;  // the last line earlier hits reach, if later
  if (touches) {
    // A full group ends before this hit's context, or before its own line
    // where an earlier hit reaches that far.
    first = atLeast(linesBefore(line, b.context), g.hitsEndLine + 1);
    if (first > line) first = line;
    if (first < g.firstLine + 1) first = g.firstLine + 1;
    if (g.hitsEndLine >= first) carried = g.hitsEndLine;
    g.lastLine = first - 1;
  }
  const HitGroup* closed = close(b);
  start(b, hit, first, line, endLine);
  if (carried > endLine) {
    // The earlier hits' lines past the closed group's end are this group's
    // to print.
    HitGroup& next = openGroup(b);
    next.hitsEndLine = carried;
    std::uint64_t last = lastWithContext(b, carried);
    if (last > next.lastLine) next.lastLine = last;
  }
  return closed;
}

const HitGroup* passedTo(GroupBuilder& b, std::uint64_t nextStart) {
  if (!b.open) return nullptr;
  // A later hit starts on this line or after; with its context before it,
  // it reaches the group's lines, or the line right after them, or neither.
  std::uint64_t line = nextStart / b.width;
  if (linesBefore(line, b.context) <= openGroup(b).lastLine + 1) return nullptr;
  return close(b);
}

const HitGroup* closeGroups(GroupBuilder& b) {
  return b.open ? close(b) : nullptr;
}

std::uint64_t firstLineNeeded(const GroupBuilder& b, std::uint64_t nextStart) {
  std::uint64_t later =
      atLeast(linesBefore(nextStart / b.width, b.context), b.nextLine);
  if (b.open && openGroup(b).firstLine < later) return openGroup(b).firstLine;
  return later;
}

}  // namespace tavlorn
