/*
 * Tests Ordering, an in-memory ordered set of (fixed-length key, record number) entries, against a
 * std::set used as the reference model. Entries sort by unsigned key bytes, then by record number;
 * positions returned by first, last, next, prev, lower_bound and find are followed until is_end.
 * Random insert and erase runs, bulk builds, appends in key order and partial-key searches are
 * each compared with the model, and check must hold before any comparison of contents.
 */
#include "store/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex::store {
namespace {

using Ref = std::set<std::pair<std::string, uint32_t>>;

// key(p) gives the whole stored key, so entries compare equal to the reference pairs including
// their padding.
std::vector<std::pair<std::string, uint32_t>> forward(const Ordering& o) {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (auto p = o.first(); !p.is_end(); p = o.next(p)) v.emplace_back(o.key(p), o.recno(p));
  return v;
}

// Walks from last through prev, then reverses, so the result compares against the same ascending
// order as forward.
std::vector<std::pair<std::string, uint32_t>> backward(const Ordering& o) {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (auto p = o.last(); !p.is_end(); p = o.prev(p)) v.emplace_back(o.key(p), o.recno(p));
  return {v.rbegin(), v.rend()};
}

// std::string compares its chars as unsigned, so the set's order is the unsigned byte order that
// Ordering must keep; both walking directions must give exactly that sequence.
void expect_same(const Ordering& o, const Ref& ref) {
  ASSERT_TRUE(o.check());
  ASSERT_EQ(o.size(), ref.size());
  std::vector<std::pair<std::string, uint32_t>> want(ref.begin(), ref.end());
  ASSERT_EQ(forward(o), want);
  ASSERT_EQ(backward(o), want);
}

// Keys with few distinct leading bytes (many equal keys, ordered by record
// number) padded to the key length.  Bytes above 127 check unsigned order.
std::string random_key(std::mt19937& rng, int len) {
  // The alphabet holds '\0' and bytes above 127; only the first min(len, 3) bytes vary, so at most
  // 8^3 = 512 distinct keys occur and equal keys are common.
  static const char alphabet[] = {'\0', ' ', '#', 'A', 'B', 'z', '\x8E', '\xFF'};
  std::string k(len, ' ');
  for (int i = 0; i < std::min(len, 3); ++i) k[i] = alphabet[rng() % sizeof alphabet];
  return k;
}

// Long keys make nodes of only ~20 entries, so a few thousand operations
// build a tree several levels deep and exercise every split and merge path.
class OrderingModel : public ::testing::TestWithParam<int> {};

// Each of six rounds runs 3000 operations: 75 percent inserts in rounds 0 to 2, then 20 percent,
// with record numbers 1 to 400 and the seed equal to the key length.
TEST_P(OrderingModel, RandomInsertEraseAndSearchMatchASortedSet) {
  const int len = GetParam();
  std::mt19937 rng(len);
  Ordering o(len);
  Ref ref;
  for (int round = 0; round < 6; ++round) {
    // Grow in the first rounds, shrink to nothing in the last ones.
    const int insert_percent = round < 3 ? 75 : 20;
    for (int op = 0; op < 3000; ++op) {
      std::string k = random_key(rng, len);
      uint32_t r = 1 + rng() % 400;
      if (static_cast<int>(rng() % 100) < insert_percent) {
        // insert must return false for a pair already present, just as set::emplace does.
        ASSERT_EQ(o.insert(k.data(), r), ref.emplace(k, r).second);
      } else if (!ref.empty() && rng() % 2) {
        // Erase an entry that exists.
        auto it = ref.begin();
        // Erasing a picked existing entry makes sure successful erases happen often, not only
        // misses.
        std::advance(it, rng() % ref.size());
        ASSERT_TRUE(o.erase(it->first.data(), it->second));
        ref.erase(it);
      } else {
        // A random pair is usually absent, so erase must report false without changing anything.
        ASSERT_EQ(o.erase(k.data(), r), ref.erase({k, r}) == 1);
      }
    }
    expect_same(o, ref);
    for (int q = 0; q < 200; ++q) {
      std::string k = random_key(rng, len);
      // A 1-to-3-byte prefix; in the set, {partial, 0} sorts before every key starting with
      // partial, so both lower bounds must land on the same entry, and matches must be true
      // exactly when that key begins with the prefix.
      std::string partial = k.substr(0, 1 + rng() % 3);
      auto p = o.lower_bound(partial);
      auto it = ref.lower_bound({partial, 0});
      if (it == ref.end()) {
        EXPECT_TRUE(p.is_end());
      } else {
        ASSERT_FALSE(p.is_end());
        EXPECT_EQ(o.key(p), it->first);
        EXPECT_EQ(o.recno(p), it->second);
        EXPECT_EQ(o.matches(p, partial), it->first.compare(0, partial.size(), partial) == 0);
      }
      uint32_t r = 1 + rng() % 400;
      auto f = o.find(k.data(), r);
      EXPECT_EQ(!f.is_end(), ref.count({k, r}) == 1);
    }
  }
  // Erasing from the smallest entry until empty must leave no stray entries, so first and last
  // both give end.
  while (!ref.empty()) {
    ASSERT_TRUE(o.erase(ref.begin()->first.data(), ref.begin()->second));
    ref.erase(ref.begin());
  }
  expect_same(o, ref);
  EXPECT_TRUE(o.first().is_end());
  EXPECT_TRUE(o.last().is_end());
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, OrderingModel, ::testing::Values(4, 60, 200));

TEST(Ordering, BuildSortsByKeyThenRecordNumberAndStaysUsable) {
  for (int len : {2, 12, 200}) {
    SCOPED_TRACE(len);
    std::mt19937 rng(len * 7);
    // build takes n keys packed end to end, key i getting record number i+1; 100000 keys for
    // lengths 2 and 12, 5000 for length 200.
    const std::size_t n = len == 200 ? 5000 : 100000;
    std::string keys;
    Ref ref;
    for (std::size_t i = 0; i < n; ++i) {
      std::string k = random_key(rng, len);
      keys += k;
      ref.emplace(k, static_cast<uint32_t>(i + 1));
    }
    Ordering o(len);
    o.build(keys.data(), n);
    expect_same(o, ref);
    // Changes after a bulk build (records moving to new keys).
    for (int i = 0; i < 2000; ++i) {
      uint32_t r = 1 + rng() % n;
      // The record's current key is read from the packed string at offset (r-1)*len, and the
      // string is updated afterwards so that a later move of the same record erases the right key.
      std::string old_key = keys.substr((r - 1) * len, len);
      std::string new_key = random_key(rng, len);
      ASSERT_TRUE(o.erase(old_key.data(), r));
      ASSERT_TRUE(o.insert(new_key.data(), r));
      keys.replace((r - 1) * len, len, new_key);
      ref.erase({old_key, r});
      ref.emplace(new_key, r);
    }
    expect_same(o, ref);
  }
}

// Long keys: few entries per node, so many splits at every level.
TEST(Ordering, LongKeysSplitAtEveryLevel) {
  Ordering o(200);
  Ref ref;
  for (uint32_t r = 1; r <= 3000; ++r) {
    std::string k(200, ' ');
    // k[0] runs 'A' to 'D' (3000/1000 = 3) and k[1] cycles through every byte value, including
    // those above 127.
    k[0] = static_cast<char>('A' + r / 1000);
    k[1] = static_cast<char>(r % 256);
    o.insert(k.data(), r);
    ref.emplace(k, r);
  }
  expect_same(o, ref);
}

// Records added in key order (as a new relevé's lines are) fill each leaf
// before the next is begun, instead of leaving half-empty ones behind.
TEST(Ordering, AppendsInKeyOrderKeepLeavesFull) {
  for (int key_length : {8, 200}) {
    SCOPED_TRACE(key_length);
    Ordering o(key_length);
    Ref ref;
    for (uint32_t r = 1; r <= 3000; ++r) {
      std::string k(static_cast<size_t>(key_length), ' ');
      const std::string number = std::to_string(100000 + r);
      // Keys are the numbers 100001 to 103000 as text, so record order and key order agree.
      k.replace(0, number.size(), number);
      ASSERT_TRUE(o.insert(k.data(), r));
      ref.emplace(k, r);
    }
    expect_same(o, ref);
    std::vector<std::size_t> leaves;
    // for_each_block reports each leaf's entry count; every leaf but the last must hold the
    // largest count, and the leaf count must be ceil(3000 / full), e.g. 150 leaves for a full
    // count of 20.
    o.for_each_block([&](const char*, std::size_t count) { leaves.push_back(count); });
    ASSERT_GE(leaves.size(), 3u);
    const std::size_t full = *std::max_element(leaves.begin(), leaves.end());
    for (std::size_t i = 0; i + 1 < leaves.size(); ++i) EXPECT_EQ(leaves[i], full) << "leaf " << i;
    EXPECT_EQ(leaves.size(), (3000 + full - 1) / full);
  }
}

TEST(Ordering, SoftSearchAndBoundaries) {
  Ordering o(8);
  // Free lines ("########") sort before codes; equal keys by record number.
  const std::vector<std::pair<std::string, uint32_t>> entries = {
      {"ABCDE001", 7}, {"########", 3}, {"ABCDE001", 2}, {"ABCDF002", 1}, {"XYZ__001", 5}};
  for (auto& [k, r] : entries) ASSERT_TRUE(o.insert(k.data(), r));
  // The pair (ABCDE001, 2) is already present, so insert refuses it.
  EXPECT_FALSE(o.insert("ABCDE001", 2));

  struct Case {
    std::string search;
    bool found;
    std::string key;  // empty: end
    uint32_t recno;
  } cases[] = {
      {"########", true, "########", 3},
      {"ABCDE", true, "ABCDE001", 2},
      {"ABCDE001", true, "ABCDE001", 2},
      {"ABCDE0019999", true, "ABCDE001", 2},  // longer than the key: key length counts
      {"ABCDE002", false, "ABCDF002", 1},
      {"B", false, "XYZ__001", 5},
      {"Z", false, "", 0},
      {"", true, "########", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // matches compares at most the key length, so "ABCDE0019999" still matches ABCDE001, and the
    // empty search matches the first entry.
    auto p = o.lower_bound(c.search);
    EXPECT_EQ(o.matches(p, c.search), c.found);
    if (c.key.empty()) {
      EXPECT_TRUE(p.is_end());
    } else {
      ASSERT_FALSE(p.is_end());
      EXPECT_EQ(o.key(p), c.key);
      EXPECT_EQ(o.recno(p), c.recno);
    }
  }

  auto first = o.first();
  EXPECT_TRUE(o.prev(first).is_end());
  // prev of the end position steps back onto the last entry.
  EXPECT_EQ(o.prev(o.end()), o.last());
  EXPECT_TRUE(o.next(o.last()).is_end());
  // Equal keys follow record number, so (ABCDE001, 2) is followed by (ABCDE001, 7).
  EXPECT_EQ(o.recno(o.next(o.find("ABCDE001", 2))), 7u);
  EXPECT_TRUE(o.find("ABCDE001", 4).is_end());
  EXPECT_FALSE(o.erase("ABCDE001", 4));

  Ordering none(8);
  EXPECT_TRUE(none.first().is_end());
  EXPECT_TRUE(none.lower_bound("A").is_end());
  // On an empty ordering lower_bound is end, and matches at end is false even for the empty
  // search.
  EXPECT_FALSE(none.matches(none.lower_bound(""), ""));
  // A bulk build of zero keys from a null pointer must still leave a structure that check accepts.
  none.build(nullptr, 0);
  EXPECT_TRUE(none.check());
}

}  // namespace
}  // namespace orvex::store
