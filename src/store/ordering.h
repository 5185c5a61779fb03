#pragma once
// An ordering: the in-memory multiset of (key, record number) pairs behind an
// index, ordered by key (bytes compared unsigned, code page order) and, for
// equal keys, by record number.
//
// Kept as a B+tree whose nodes hold fixed-size entry slots in one contiguous
// block each: an entry is the key bytes followed by the record number in big
// endian, so a single memcmp orders two entries completely.  Inserting or
// erasing one entry touches one root-to-leaf path; a bulk build sorts all
// entries in one buffer (radix sort) and lays the leaves out left to right.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::store {

class Ordering {
 public:
  // A place in the ordering: an entry, or the end (past the last entry).
  // Positions are invalidated by insert/erase/build; re-locate with
  // find(key, recno) afterwards.
  struct Position {
    uint32_t leaf = kNone;
    uint32_t slot = 0;
    bool is_end() const { return leaf == kNone; }
    bool operator==(const Position&) const = default;
  };

  // key_length: 1 .. kMaxKeyLength bytes (std::invalid_argument otherwise).
  explicit Ordering(int key_length = 1);

  int key_length() const { return key_length_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();

  // Replaces the contents with the keys of records 1..n: `keys` holds n keys
  // of key_length() bytes back to back, the i-th belonging to record i+1.
  void build(const char* keys, std::size_t n);

  // Replaces the contents with n entries in entry form (key bytes, then the
  // record number as 4 bytes big endian), as written by for_each_block.
  // False, leaving the ordering empty, unless they are strictly ascending
  // with record numbers >= 1.
  bool assign_sorted(const char* entries, std::size_t n);
  // Bytes of one entry in entry form: key_length() + 4.
  int entry_size() const { return entry_size_; }

  // Adds (key, recno); false when exactly that pair is already present.
  bool insert(const char* key, uint32_t recno);
  // Removes (key, recno); false when it is not present.
  bool erase(const char* key, uint32_t recno);

  Position first() const;
  Position last() const;
  Position end() const { return Position{}; }
  // The entry after p; end() after the last entry.
  Position next(Position p) const;
  // The entry before p; end() before the first entry; prev(end()) is last().
  Position prev(Position p) const;

  // Soft search: the first entry whose key, compared over the search text's
  // length, is >= the text (end() when there is none).  A text longer than
  // the key length is compared over the key length only.
  Position lower_bound(std::string_view partial_key) const;
  // Whether the entry at p begins with `partial_key` (the found flag).
  bool matches(Position p, std::string_view partial_key) const;
  // The entry (key, recno) exactly; end() when absent.
  Position find(const char* key, uint32_t recno) const;

  // The key bytes (key_length()) and record number at p (p not end()).
  std::string_view key(Position p) const;
  uint32_t recno(Position p) const;

  // Every entry in order, for writing an index snapshot.
  template <class F>
  void for_each(F&& f) const {
    for (Position p = first(); !p.is_end(); p = next(p)) f(key(p), recno(p));
  }

  // Every entry in order in entry form, a block of `count` at a time.
  template <class F>
  void for_each_block(F&& f) const {
    for (uint32_t l = first_leaf_; l != kNone; l = leaves_[l].next)
      if (leaves_[l].count > 0) f(leaf_entry(l, 0), static_cast<std::size_t>(leaves_[l].count));
  }

  // Checks the tree's invariants (order, links, separators); for tests.
  bool check() const;

  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr int kMaxKeyLength = 255;

 private:
  struct LeafMeta {
    uint32_t count = 0;
    uint32_t next = kNone;
    uint32_t prev = kNone;
  };
  struct InnerMeta {
    uint32_t count = 0;  // children; separators are count - 1
  };

  char* leaf_entry(uint32_t leaf, uint32_t slot);
  const char* leaf_entry(uint32_t leaf, uint32_t slot) const;
  char* inner_sep(uint32_t node, uint32_t i);  // separator before child i (i >= 1)
  const char* inner_sep(uint32_t node, uint32_t i) const;
  uint32_t* inner_children(uint32_t node);
  const uint32_t* inner_children(uint32_t node) const;
  uint32_t new_leaf();
  uint32_t new_inner();
  void free_leaf(uint32_t leaf);
  void free_inner(uint32_t node);
  // Lays out n sorted entries as leaves and builds the inner levels.
  void layout_sorted(const char* entries, std::size_t n);
  void make_entry(char* out, const char* key, uint32_t recno) const;
  // Child index to descend into for entry e.
  uint32_t child_for(uint32_t node, const char* e) const;
  // First slot in leaf whose entry is >= e.
  uint32_t leaf_lower(uint32_t leaf, const char* e) const;
  Position lower_bound_entry(const char* e) const;
  void insert_into_parent(std::vector<std::pair<uint32_t, uint32_t>>& path, int level,
                          const char* sep, uint32_t right);
  void rebalance_after_erase(std::vector<std::pair<uint32_t, uint32_t>>& path, uint32_t leaf);
  bool check_node(uint32_t node, int level, const char* lo, const char* hi,
                  std::size_t& count, uint32_t& prev_leaf) const;

  // Room for one entry on the stack: the longest key plus the record number.
  static constexpr int KeyBufferSize = kMaxKeyLength + 4;

  int key_length_;
  int entry_size_;
  uint32_t leaf_cap_;
  uint32_t inner_cap_;  // children per inner node
  std::size_t size_ = 0;
  uint32_t root_ = kNone;
  int height_ = 0;  // 0: root is a leaf
  uint32_t first_leaf_ = kNone;
  uint32_t last_leaf_ = kNone;

  std::vector<LeafMeta> leaves_;
  // Node storage grows in chunks of kChunkNodes nodes, so adding a node
  // never moves the others (no copy of the whole tree on growth).
  static constexpr uint32_t kChunkShift = 6;
  static constexpr uint32_t kChunkNodes = 1u << kChunkShift;
  std::vector<std::unique_ptr<char[]>> leaf_chunks_;
  std::vector<uint32_t> free_leaves_;
  std::vector<InnerMeta> inners_;
  std::vector<std::unique_ptr<char[]>> sep_chunks_;
  std::vector<std::unique_ptr<uint32_t[]>> kid_chunks_;
  std::vector<uint32_t> free_inners_;
  std::vector<std::pair<uint32_t, uint32_t>> path_;  // (inner node, child taken), reused
};

}  // namespace orvex::store
