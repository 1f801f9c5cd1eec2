// Gathers hits, in file order, into groups of dump lines: each hit's lines
// with `context` lines before and after, lines shared by neighbouring hits
// taken once, so that every line is printed at most once and in order.
//
// A group is closed, ready to print, once no later hit can reach its lines:
// when a hit starts past its context, or when the search has passed it. A
// group also closes, for bounded memory, when it holds maxGroupHits hits or
// would span more than maxGroupSpan bytes; hits that start on one line stay
// in one group whatever the count (at most a line's width for each pattern,
// which the group has room for). A hit is named by the group that holds its
// first line; the lines it reaches past that group's end open the next one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dump/settings.h"
#include "find/find_options.h"

namespace tavlorn {

struct Hit {
  std::uint64_t offset = 0;
  std::uint32_t pattern = 0;  // its place on the command line, from 0
};

constexpr std::size_t maxGroupHits = 16;
constexpr std::uint64_t maxGroupSpan = 2 << 20;
// Room for the hits of a full group and those that share its last line:
// every pattern at every offset of that line.
constexpr std::size_t groupHitRoom = maxGroupHits + maxPatterns * maxLineWidth;

struct HitGroup {
  std::uint64_t firstLine = 0, lastLine = 0;  // both included
  std::uint64_t lastHitLine = 0;              // the first line of the last hit
  std::uint64_t hitsEndLine = 0;              // the last line a hit reaches
  std::size_t hitCount = 0;
  Hit hits[groupHitRoom];
};

struct GroupBuilder {
  std::uint32_t width = 16;
  std::uint64_t context = 0;
  // The lines a group may take: those of the searched range.
  std::uint64_t firstLine = 0, lastLine = 0;
  std::uint64_t nextLine = 0;  // the first line no group has taken yet
  bool open = false;
  int current = 0;  // which of the two groups is the open one
  HitGroup groups[2];
};

// Starts a file: lines of `width` bytes, the range's lines from firstLine to
// lastLine.
void startGroups(GroupBuilder& builder, std::uint32_t width,
                 std::uint64_t context, std::uint64_t firstLine,
                 std::uint64_t lastLine);

// Adds the next hit (`length` bytes). Returns the group this closed, to be
// printed before anything else, or null; it stays valid until the next call.
const HitGroup* addHit(GroupBuilder& builder, const Hit& hit,
                       std::size_t length);

// The search will find no hit that starts before `nextStart`: returns the
// open group if no such hit can reach it any more (now closed), else null.
const HitGroup* passedTo(GroupBuilder& builder, std::uint64_t nextStart);

// The end of the file or of the search: the open group, closed, or null.
const HitGroup* closeGroups(GroupBuilder& builder);

// The first line that must stay readable for the groups to come: the open
// group's first, else the earliest a later hit's context can reach.
std::uint64_t firstLineNeeded(const GroupBuilder& builder,
                              std::uint64_t nextStart);

}  // namespace tavlorn
