// A growable array of plain values in the C library's memory, which says so
// when memory runs out instead of ending the program: the editor keeps its
// edits, reports "out of memory" and lets the user save.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace tavlorn {

template <typename T>
struct GrowArray {
  static_assert(std::is_trivially_copyable<T>::value, "plain values only");
  T* items = nullptr;
  std::size_t count = 0;
  std::size_t room = 0;
};

// Room for at least `wanted` items; false when the memory cannot be had
// (the array stays as it was).
template <typename T>
bool reserveItems(GrowArray<T>& array, std::size_t wanted) {
  if (wanted <= array.room) return true;
  std::size_t room = array.room ? array.room : 16;
  while (room < wanted) {
    if (room > (~std::size_t{0} / sizeof(T)) / 2) return false;
    room *= 2;
  }
  void* grown = std::realloc(array.items, room * sizeof(T));
  if (!grown) return false;
  array.items = static_cast<T*>(grown);
  array.room = room;
  return true;
}

template <typename T>
bool appendItem(GrowArray<T>& array, const T& item) {
  if (!reserveItems(array, array.count + 1)) return false;
  array.items[array.count++] = item;
  return true;
}

// Puts count items at index `at`, moving those after it up.
template <typename T>
bool insertItems(GrowArray<T>& array, std::size_t at, const T* items,
                 std::size_t count) {
  if (!reserveItems(array, array.count + count)) return false;
  std::memmove(array.items + at + count, array.items + at,
               (array.count - at) * sizeof(T));
  std::memcpy(array.items + at, items, count * sizeof(T));
  array.count += count;
  return true;
}

template <typename T>
void eraseItems(GrowArray<T>& array, std::size_t at, std::size_t count) {
  std::memmove(array.items + at, array.items + at + count,
               (array.count - at - count) * sizeof(T));
  array.count -= count;
}

template <typename T>
void releaseItems(GrowArray<T>& array) {
  std::free(array.items);
  array = GrowArray<T>();
}

}  // namespace tavlorn
