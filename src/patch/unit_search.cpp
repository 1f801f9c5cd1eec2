#include "patch/unit_search.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "patch/patch_report.h"
#include "platform/platform.h"

namespace tavlorn {

bool searchable(const Sought& s) {
  return !s.pinned && s.headLength >= anchorWindowLeast;
}

namespace {

// Where in its head a unit's key starts: the window with the most byte
// values, which is the least likely to be everywhere.
std::uint32_t keyPlace(const Sought& s, std::size_t window) {
  std::uint32_t best = 0;
  unsigned bestCount = 0;
  for (std::size_t at = 0; at + window <= s.headLength; ++at) {
    bool seen[256] = {};
    unsigned count = 0;
    for (std::size_t i = 0; i < window; ++i) {
      if (!seen[s.head[at + i]]) ++count;
      seen[s.head[at + i]] = true;
    }
    if (count > bestCount) {
      bestCount = count;
      best = static_cast<std::uint32_t>(at);
    }
  }
  return best;
}

// The parts of FILE searched at once, each on a processor of its own; a
// FILE smaller than a part's least is searched whole by one.
constexpr unsigned mostParts = 4;
constexpr std::uint64_t partLeast = std::uint64_t{1} << 20;

// A place where a key's run is, found by one part.
struct KeyPlace {
  std::uint32_t key;
  std::uint64_t start;
};

// One part of the search: the positions [from, to) of FILE, looked at
// through a block of its own, and what it found.
struct SearchPart {
  std::uint64_t from = 0, to = 0;
  std::vector<unsigned char> block;
  std::vector<KeyPlace> found;
  std::vector<std::uint32_t> counts;  // per key, up to mostPlaces + 1
  int error = 0;
  bool cut = false;  // FILE ended before the part did
};

struct Search {
  const AnchorTable* table = nullptr;
  const PatchFile* file = nullptr;
  const Sought* const* owners = nullptr;
  SearchPart parts[mostParts];
};

// A place where a key may be: the run's start there, kept when FILE holds
// the whole head there. A key the part has found more places of than are
// kept is looked at no more.
void notePlace(SearchPart& part, const Sought& s, std::uint32_t key,
               const PatchFile& file, const unsigned char* block,
               std::uint64_t blockAt, std::size_t blockLength,
               std::uint64_t keyStart) {
  if (part.counts[key] > mostPlaces || keyStart < s.keyAt) return;
  std::uint64_t start = keyStart - s.keyAt;
  bool holds;
  if (start >= blockAt && start - blockAt + s.headLength <= blockLength) {
    holds = std::memcmp(block + (start - blockAt), s.head, s.headLength) == 0;
  } else {
    // Near a block's end: read from FILE.
    unsigned char held[soughtHead];
    long got = start < file.size
                   ? platform::readAt(file.handle, held, s.headLength, start)
                   : 0;
    holds = got == static_cast<long>(s.headLength) &&
            std::memcmp(held, s.head, s.headLength) == 0;
  }
  if (!holds) return;
  ++part.counts[key];
  part.found.push_back(KeyPlace{key, start});
}

// One part's pass, on a thread of its own: it writes its part alone.
void searchPart(void* context, unsigned i) {
  Search& search = *static_cast<Search*>(context);
  SearchPart& part = search.parts[i];
  const PatchFile& file = *search.file;
  const AnchorTable& table = *search.table;
  std::uint64_t stride = table.stride;
  std::uint64_t next = (part.from + stride - 1) / stride * stride;
  unsigned char* block = part.block.data();
  // Read a head past the part's end, and from a head before each block's
  // first position: the runs found near them reach so far.
  std::uint64_t readEnd = file.size - part.to > soughtHead + 3
                              ? part.to + soughtHead + 3
                              : file.size;
  while (next < part.to && !platform::interruption()) {
    std::uint64_t at = next > soughtHead ? next - soughtHead : 0;
    std::uint64_t left = readEnd - at;
    std::size_t n = left < part.block.size() ? static_cast<std::size_t>(left)
                                             : part.block.size();
    long got = platform::readAt(file.handle, block, n, at);
    if (got <= 0) {
      part.error = got < 0 ? platform::lastError() : 0;
      part.cut = got == 0;
      return;
    }
    n = static_cast<std::size_t>(got);
    // A key's place found from a position lies within a key's length of
    // it: positions nearer the block's end wait for the next block, but
    // where FILE's bytes end.
    std::uint64_t until = part.to;
    if (at + n < readEnd && at + n - table.window < until)
      until = at + n - table.window;
    std::uint64_t reached = scanAnchors(
        table, block, n, at, next, until,
        [&](std::size_t key, std::uint64_t start) {
          notePlace(part, *search.owners[key], static_cast<std::uint32_t>(key),
                    file, block, at, n, start);
        });
    if (reached == next) {
      part.cut = next + 4 <= file.size;  // a read cut short
      return;
    }
    next = reached;
  }
}

// How many parts FILE is searched in.
unsigned partsFor(std::uint64_t size) {
  unsigned parts = platform::processorCount();
  if (parts > mostParts) parts = mostParts;
  if (size / partLeast < parts) parts = static_cast<unsigned>(size / partLeast);
  return parts == 0 ? 1 : parts;
}

// What the parts found, into the units' places, in order.
bool gatherParts(UnitSearch& space, const PatchFile& file, Search& search,
                 unsigned parts, const std::vector<Sought*>& owners) {
  int error = 0;
  bool cut = false;
  for (unsigned i = 0; i < parts; ++i) {
    const SearchPart& part = search.parts[i];
    if (part.error && !error) error = part.error;
    cut = cut || part.cut;
    for (const KeyPlace& place : part.found) {
      Sought& s = *owners[place.key];
      if (s.placeCount == mostPlaces)
        s.tooMany = true;
      else
        s.places[s.placeCount++] = place.start;
    }
  }
  for (Sought* s : owners) std::sort(s->places, s->places + s->placeCount);
  if (platform::interruption()) return false;
  if (!error && !cut) return true;
  space.status =
      cut ? failure(Fault::cannotRead, file.name,
                    "is shorter than when it was opened")
          : failure(Fault::cannotRead, file.name, "cannot be read", error);
  return false;
}

}  // namespace

bool searchUnits(UnitSearch& space, std::vector<Sought>& sought,
                 const PatchFile& file) {
  std::vector<Sought*> owners;
  std::size_t window = anchorWindowMost;
  for (Sought& s : sought) {
    if (!searchable(s)) continue;
    owners.push_back(&s);
    if (s.headLength < window) window = s.headLength;
  }
  if (owners.empty() || !file.exists) return true;
  while (window > anchorWindowLeast &&
         owners.size() * (window - 3) > mostPieces)
    --window;
  space.keys.clear();
  for (Sought* s : owners) {
    s->keyAt = keyPlace(*s, window);
    space.keys.push_back(s->head + s->keyAt);
  }
  planAnchors(space.table, space.keys.data(), space.keys.size(), window);
  unsigned parts = partsFor(file.size);
  Search* search = new (std::nothrow) Search;
  if (!search) {
    space.status = failure(Fault::cannotRead, file.name,
                           "cannot be searched: no room for it");
    return false;
  }
  search->table = &space.table;
  search->file = &file;
  search->owners = owners.data();
  for (unsigned i = 0; i < parts; ++i) {
    SearchPart& part = search->parts[i];
    part.from = file.size / parts * i;
    part.to = i + 1 == parts ? file.size : file.size / parts * (i + 1);
    part.block.resize(relocateBlock);
    part.counts.assign(owners.size(), 0);
  }
  platform::runAtOnce(parts, searchPart, search);
  bool whole = gatherParts(space, file, *search, parts, owners);
  delete search;
  return whole;
}

}  // namespace tavlorn
