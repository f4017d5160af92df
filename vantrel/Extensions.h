#pragma once
// Stateless helpers over collections and objects. Every random decision
// comes from the platform's shared generator (an integer draw in [min, max)),
// so a seeded run reproduces the results; the number and order of draws is
// part of the contract:
//
//   PickRandom(list)     one draw
//   ShuffleInPlace(list) count - 1 draws, the first for the last position
//   Shuffle_(list)       as ShuffleInPlace, on a copy
//   PickRandom(list, n)  as Shuffle_ (of the whole list, whatever n is)
//
// Indexed lists (sized random-access ranges) are read in place; any other
// range is copied into a vector first, enumerating it once.

#include <algorithm>
#include <cassert>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Random.h"
#include "vantrel/InvalidOperationError.h"

namespace platform {
class Object;
}

namespace vantrel {

class Extensions {
 public:
  /// What the platform appends to the name of an object made from a template.
  static constexpr std::string_view CLONE_SUFFIX = "(Clone)";

  /// Index of the first element equal to `value`, or -1.
  template <std::ranges::random_access_range List, class V>
  static int IndexOf(const List& list, const V& value) {
    const auto count = std::ranges::size(list);
    for (decltype(std::ranges::size(list)) i = 0; i < count; ++i)
      if (list[i] == value) return static_cast<int>(i);
    return -1;
  }

  /// One element chosen with one draw. Throws InvalidOperationError on an
  /// empty collection.
  template <std::ranges::input_range R>
  static std::ranges::range_value_t<R> PickRandom(R&& items) {
    if constexpr (Indexed<R>) {
      const int count = static_cast<int>(std::ranges::size(items));
      if (count == 0) throw InvalidOperationError("PickRandom of an empty collection");
      return items[platform::Random::Between(0, count)];
    } else {
      return PickRandom(ToVector(std::forward<R>(items)));
    }
  }

  /// The elements at up to `n` distinct positions, in shuffled order: all of
  /// them when `n` is at least the count, none when `n` <= 0.
  template <std::ranges::input_range R>
  static std::vector<std::ranges::range_value_t<R>> PickRandom(R&& items, int n) {
    auto shuffled = Shuffle_(std::forward<R>(items));
    if (n <= 0) shuffled.clear();
    else if (static_cast<size_t>(n) < shuffled.size()) shuffled.resize(static_cast<size_t>(n));
    return shuffled;
  }

  /// A shuffled copy; the argument is left as it was.
  template <std::ranges::input_range R>
  static std::vector<std::ranges::range_value_t<R>> Shuffle_(R&& items) {
    auto copy = ToVector(std::forward<R>(items));
    ShuffleInPlace(copy);
    return copy;
  }

  /// Permutes the list in place (Fisher-Yates from the back) and returns it.
  template <std::ranges::random_access_range List>
  static List& ShuffleInPlace(List& list) {
    const int count = static_cast<int>(std::ranges::size(list));
    for (int i = count - 1; i >= 1; --i) {
      const int j = platform::Random::Between(0, i + 1);
      auto a = list[j];
      auto b = list[i];
      list[i] = std::move(a);
      list[j] = std::move(b);
    }
    return list;
  }

  /// The object's name without one trailing "(Clone)".
  static std::string StandardName(const platform::Object& object);
  static std::string StandardName(std::string_view name);

  /// Asks the platform to destroy every child of the object, last first.
  static void DestroyChildren(platform::Object& object);

 private:
  template <class R>
  static constexpr bool Indexed = std::ranges::random_access_range<R> && std::ranges::sized_range<R>;

  template <class R>
  static std::vector<std::ranges::range_value_t<R>> ToVector(R&& items) {
    std::vector<std::ranges::range_value_t<R>> out;
    if constexpr (std::ranges::sized_range<R>) out.reserve(std::ranges::size(items));
    for (auto&& item : items) out.push_back(item);
    return out;
  }
};

}  // namespace vantrel
