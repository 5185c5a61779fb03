/*
 * Keeps (key, record number) entries as a B+tree whose leaves and inner nodes are 32-bit ids into
 * chunked byte arrays, with a doubly linked leaf chain for ordered walks. Every comparison is one
 * memcmp over entry_size_ bytes, because an entry is the key followed by the big-endian record
 * number. build radix-sorts all keys and hands them to layout_sorted, which fills leaves left to
 * right and stacks inner levels on top; assign_sorted skips the sort for entries already in order.
 * insert and erase record their root-to-leaf path in path_, then split upward through
 * insert_into_parent or merge upward through rebalance_after_erase. check walks the whole tree to
 * confirm order, links and count.
 */
#include "store/ordering.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orvex::store {

namespace {

// Target bytes per node: with a 12-byte key an entry is 16 bytes, giving 4096 / 16 = 256 leaf
// slots and 4096 / 20 = 204 children per inner node.
constexpr std::size_t kNodeBytes = 4096;

// Sorts n entries of e bytes each, all compared from byte `depth` on (the
// bytes before it are equal within the range).  Most significant byte first:
// one counting pass per byte position decides the buckets, and a position on
// which every entry of the range agrees costs only that counting pass.
void sort_small(char* a, std::size_t n, int e, int depth) {
  // Holds the one entry being moved; the largest entry fits.
  char tmp[Ordering::kMaxKeyLength + 4];
  for (std::size_t i = 1; i < n; ++i) {
    char* cur = a + i * e;
    // Insertion sort: an entry not smaller than its predecessor stays put, and only strictly
    // greater entries are shifted past it, so equal entries keep their input order.
    if (std::memcmp(cur - e + depth, cur + depth, e - depth) <= 0) continue;
    std::memcpy(tmp, cur, e);
    std::size_t j = i;
    while (j > 0 && std::memcmp(a + (j - 1) * e + depth, tmp + depth, e - depth) > 0) --j;
    // Shifts the i - j entries at slots j..i-1 up by one to open slot j.
    std::memmove(a + (j + 1) * e, a + j * e, (i - j) * e);
    std::memcpy(a + j * e, tmp, e);
  }
}

// Sorts n entries of e bytes (key, then the record number big endian) that
// agree in their first `depth` bytes.  Entries come in record-number order
// and every pass keeps the order of equal bytes, so a group whose keys are
// all the same is in order already: it needs no pass over the remaining key
// bytes (a name on thousands of lines would otherwise take one pass per
// trailing blank).
void radix_sort(char* a, char* scratch, std::size_t n, int e, int depth) {
  // The key ends here; the last 4 bytes are the record number, whose order the input already gives
  // for equal keys.
  const int key_end = e - 4;
  for (;;) {
    // Ranges under 48 entries go to insertion sort, which compares the remaining bytes including
    // the record number.
    if (n < 48) {
      sort_small(a, n, e, depth);
      return;
    }
    // No key bytes left to sort on, so the range keeps its input (record-number) order.
    if (depth >= key_end) return;
    const std::size_t rest = static_cast<std::size_t>(key_end - depth);
    // Counts how many leading entries equal the first over the remaining key bytes; if that is all
    // n, the range is already sorted.
    std::size_t same = 1;
    while (same < n && std::memcmp(a + depth, a + same * e + depth, rest) == 0) ++same;
    if (same == n) return;
    std::size_t count[256] = {};
    // One counting pass over the byte at depth.
    for (std::size_t i = 0; i < n; ++i) ++count[static_cast<uint8_t>(a[i * e + depth])];
    // Every entry shares this byte: move to the next byte without touching the data.
    if (count[static_cast<uint8_t>(a[depth])] == n) {
      ++depth;
      continue;
    }
    // Exclusive prefix sums: with 3 entries on byte 'A', 2 on 'B' and none below, start['A'] is 0
    // and start['B'] is 3.
    std::size_t start[256];
    std::size_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      start[b] = sum;
      sum += count[b];
    }
    std::size_t fill[256];
    std::memcpy(fill, start, sizeof fill);
    // Scatters in input order, so within a bucket the record-number order is kept.
    for (std::size_t i = 0; i < n; ++i) {
      const char* src = a + i * e;
      std::memcpy(scratch + fill[static_cast<uint8_t>(src[depth])]++ * e, src, e);
    }
    // Copies back before recursing, so each recursive call can reuse scratch from its start.
    std::memcpy(a, scratch, n * e);
    for (int b = 0; b < 256; ++b)
      if (count[b] > 1) radix_sort(a + start[b] * e, scratch, count[b], e, depth + 1);
    return;
  }
}

}  // namespace

// entry_size_ adds the 4 record-number bytes to the key.
Ordering::Ordering(int key_length) : key_length_(key_length), entry_size_(key_length + 4) {
  if (key_length < 1 || key_length > kMaxKeyLength)
    throw std::invalid_argument("ordering key length out of range");
  // At least 8 slots per node whatever the key length; a 255-byte key gives 259-byte entries and
  // 4096 / 259 = 15 slots.
  leaf_cap_ = static_cast<uint32_t>(std::max<std::size_t>(8, kNodeBytes / entry_size_));
  inner_cap_ = static_cast<uint32_t>(std::max<std::size_t>(8, kNodeBytes / (entry_size_ + 4)));
  // clear allocates the first leaf, so both capacities must be set before it.
  clear();
}

// Drops all node storage and free lists and leaves one empty leaf as root, which is both first and
// last leaf, at height 0.
void Ordering::clear() {
  leaves_.clear();
  leaf_chunks_.clear();
  free_leaves_.clear();
  inners_.clear();
  sep_chunks_.clear();
  kid_chunks_.clear();
  free_inners_.clear();
  size_ = 0;
  height_ = 0;
  root_ = new_leaf();
  first_leaf_ = last_leaf_ = root_;
}

// ------------------------------------------------------------ node storage

char* Ordering::leaf_entry(uint32_t leaf, uint32_t slot) {
  // A leaf id splits into a chunk (id >> 6) and a node within it (id & 63): leaf 70, slot 3 lies
  // (6 * leaf_cap_ + 3) * entry_size_ bytes into chunk 1.
  return leaf_chunks_[leaf >> kChunkShift].get() +
         (static_cast<std::size_t>(leaf & (kChunkNodes - 1)) * leaf_cap_ + slot) * entry_size_;
}
const char* Ordering::leaf_entry(uint32_t leaf, uint32_t slot) const {
  return leaf_chunks_[leaf >> kChunkShift].get() +
         (static_cast<std::size_t>(leaf & (kChunkNodes - 1)) * leaf_cap_ + slot) * entry_size_;
}
// Same layout with inner_cap_ slots per node; slot 0 stays unused because child 0 has no
// separator.
char* Ordering::inner_sep(uint32_t node, uint32_t i) {
  return sep_chunks_[node >> kChunkShift].get() +
         (static_cast<std::size_t>(node & (kChunkNodes - 1)) * inner_cap_ + i) * entry_size_;
}
const char* Ordering::inner_sep(uint32_t node, uint32_t i) const {
  return sep_chunks_[node >> kChunkShift].get() +
         (static_cast<std::size_t>(node & (kChunkNodes - 1)) * inner_cap_ + i) * entry_size_;
}
// Child ids sit in a parallel chunk array, inner_cap_ per node.
uint32_t* Ordering::inner_children(uint32_t node) {
  return kid_chunks_[node >> kChunkShift].get() +
         static_cast<std::size_t>(node & (kChunkNodes - 1)) * inner_cap_;
}
const uint32_t* Ordering::inner_children(uint32_t node) const {
  return kid_chunks_[node >> kChunkShift].get() +
         static_cast<std::size_t>(node & (kChunkNodes - 1)) * inner_cap_;
}

// Freed ids are reused first; otherwise the id is appended, and a new chunk is allocated whenever
// the id starts one. The entry bytes are not cleared, since a count of 0 leaves them unused.
uint32_t Ordering::new_leaf() {
  uint32_t id;
  if (!free_leaves_.empty()) {
    id = free_leaves_.back();
    free_leaves_.pop_back();
  } else {
    id = static_cast<uint32_t>(leaves_.size());
    leaves_.emplace_back();
    if ((id & (kChunkNodes - 1)) == 0)
      leaf_chunks_.emplace_back(new char[std::size_t{kChunkNodes} * leaf_cap_ * entry_size_]);
  }
  leaves_[id] = LeafMeta{};
  return id;
}

uint32_t Ordering::new_inner() {
  uint32_t id;
  if (!free_inners_.empty()) {
    id = free_inners_.back();
    free_inners_.pop_back();
  } else {
    id = static_cast<uint32_t>(inners_.size());
    inners_.emplace_back();
    if ((id & (kChunkNodes - 1)) == 0) {
      sep_chunks_.emplace_back(new char[std::size_t{kChunkNodes} * inner_cap_ * entry_size_]);
      kid_chunks_.emplace_back(new uint32_t[std::size_t{kChunkNodes} * inner_cap_]);
    }
  }
  inners_[id] = InnerMeta{};
  return id;
}

// Only records the id for reuse; callers unlink the leaf and drop it from its parent themselves.
void Ordering::free_leaf(uint32_t leaf) { free_leaves_.push_back(leaf); }
void Ordering::free_inner(uint32_t node) { free_inners_.push_back(node); }

// Record 258 is stored as bytes 0, 0, 1, 2, so memcmp orders equal keys by record number
// numerically.
void Ordering::make_entry(char* out, const char* key, uint32_t recno) const {
  std::memcpy(out, key, key_length_);
  char* r = out + key_length_;
  r[0] = static_cast<char>(recno >> 24);
  r[1] = static_cast<char>(recno >> 16);
  r[2] = static_cast<char>(recno >> 8);
  r[3] = static_cast<char>(recno);
}

// ------------------------------------------------------------ bulk build

void Ordering::build(const char* keys, std::size_t n) {
  // Clearing first means an empty input leaves the single empty leaf from clear.
  clear();
  if (n == 0) return;
  const int e = entry_size_;
  // Left uninitialised: every byte is written before it is read, and on a
  // table of millions of records clearing them first costs as much again.
  std::unique_ptr<char[]> sorted(new char[n * e]);
  // Key i of the buffer belongs to record i + 1, and entries are made in record-number order,
  // which radix_sort relies on for equal keys.
  for (std::size_t i = 0; i < n; ++i)
    make_entry(sorted.get() + i * e, keys + i * key_length_, static_cast<uint32_t>(i + 1));
  {
    // The scratch buffer is freed before layout allocates the leaves.
    std::unique_ptr<char[]> scratch(new char[n * e]);
    radix_sort(sorted.get(), scratch.get(), n, e, 0);
  }
  // layout_sorted copies the entries into leaf chunks; the sorted buffer is freed on return.
  layout_sorted(sorted.get(), n);
}

// Clears first, so every false return leaves the ordering empty.
bool Ordering::assign_sorted(const char* entries, std::size_t n) {
  clear();
  const int e = entry_size_;
  for (std::size_t i = 0; i < n; ++i) {
    const char* x = entries + i * e;
    const char* r = x + key_length_;
    // An entry with record number 0 is refused.
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) return false;
    // Each entry must be strictly greater than the previous one, which also refuses duplicates.
    if (i > 0 && std::memcmp(x - e, x, e) >= 0) return false;
  }
  // With n == 0 the empty root leaf from clear stays.
  if (n > 0) layout_sorted(entries, n);
  return true;
}

void Ordering::layout_sorted(const char* sorted, std::size_t n) {
  const int e = entry_size_;

  // Leaves are filled to 15/16 so that the first inserts after a build do
  // not split every leaf they touch.
  const std::size_t fill = std::max<std::size_t>(1, leaf_cap_ - leaf_cap_ / 16);
  // With 256-slot leaves filled to 240, 1000 entries give 5 leaves: four of 240 and one of 40.
  const std::size_t leaf_count = (n + fill - 1) / fill;
  // Replaces the leaf from clear; leaf ids 0..leaf_count-1 follow key order, and all chunks are
  // allocated up front, so the pointers kept in mins stay valid.
  leaves_.assign(leaf_count, LeafMeta{});
  leaf_chunks_.clear();
  for (std::size_t c = 0; c < (leaf_count + kChunkNodes - 1) / kChunkNodes; ++c)
    leaf_chunks_.emplace_back(new char[std::size_t{kChunkNodes} * leaf_cap_ * e]);
  // level holds the node ids of the level being built on, and mins the smallest entry under each.
  std::vector<uint32_t> level(leaf_count);
  std::vector<const char*> mins(leaf_count);
  for (std::size_t l = 0; l < leaf_count; ++l) {
    std::size_t from = l * fill;
    std::size_t cnt = std::min(fill, n - from);
    std::memcpy(leaf_entry(static_cast<uint32_t>(l), 0), sorted + from * e, cnt * e);
    leaves_[l].count = static_cast<uint32_t>(cnt);
    leaves_[l].prev = l == 0 ? kNone : static_cast<uint32_t>(l - 1);
    leaves_[l].next = l + 1 == leaf_count ? kNone : static_cast<uint32_t>(l + 1);
    level[l] = static_cast<uint32_t>(l);
    mins[l] = leaf_entry(static_cast<uint32_t>(l), 0);
  }
  first_leaf_ = 0;
  last_leaf_ = static_cast<uint32_t>(leaf_count - 1);
  size_ = n;
  height_ = 0;

  // Inner levels, bottom up; the separator before a child is the smallest
  // entry below it.
  while (level.size() > 1) {
    std::vector<uint32_t> up;
    std::vector<const char*> up_mins;
    for (std::size_t from = 0; from < level.size(); from += inner_cap_) {
      std::size_t cnt = std::min<std::size_t>(inner_cap_, level.size() - from);
      uint32_t node = new_inner();
      inners_[node].count = static_cast<uint32_t>(cnt);
      for (std::size_t i = 0; i < cnt; ++i) {
        inner_children(node)[i] = level[from + i];
        if (i > 0) std::memcpy(inner_sep(node, static_cast<uint32_t>(i)), mins[from + i], e);
      }
      up.push_back(node);
      // A parent's smallest entry is its first child's.
      up_mins.push_back(mins[from]);
    }
    level.swap(up);
    mins.swap(up_mins);
    ++height_;
  }
  // With a single leaf the loop never runs, and that leaf is the root at height 0.
  root_ = level[0];
}

// ------------------------------------------------------------ searching

uint32_t Ordering::child_for(uint32_t node, const char* e) const {
  // The last child whose separator is <= e (child 0 has none).
  uint32_t lo = 1, hi = inners_[node].count;
  // Binary search over separators 1..count-1: with 3 children, an entry >= separator 2 ends at lo
  // 3 and takes child 2, and one below separator 1 ends at lo 1 and takes child 0.
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (std::memcmp(inner_sep(node, mid), e, entry_size_) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo is the first separator greater than e, so the child just before it is taken.
  return lo - 1;
}

uint32_t Ordering::leaf_lower(uint32_t leaf, const char* e) const {
  // Finds the first slot whose entry is >= e, or count if there is none.
  uint32_t lo = 0, hi = leaves_[leaf].count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (std::memcmp(leaf_entry(leaf, mid), e, entry_size_) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

Ordering::Position Ordering::lower_bound_entry(const char* e) const {
  uint32_t node = root_;
  // Descends height_ inner levels to the one leaf that can hold e.
  for (int level = height_; level > 0; --level) node = inner_children(node)[child_for(node, e)];
  uint32_t slot = leaf_lower(node, e);
  if (slot < leaves_[node].count) return Position{node, slot};
  // Everything in this leaf is smaller; the answer starts the next leaf
  // (leaves other than an empty root are never empty).
  uint32_t nx = leaves_[node].next;
  if (nx == kNone) return end();
  return Position{nx, 0};
}

Ordering::Position Ordering::lower_bound(std::string_view partial_key) const {
  // The partial key padded with byte 0 and record number 0 is the smallest
  // entry that begins with it.
  char e[KeyBufferSize];
  // Text beyond the key length is ignored.
  std::size_t n = std::min<std::size_t>(partial_key.size(), key_length_);
  std::memcpy(e, partial_key.data(), n);
  // Zero-fills the rest of the key and the record number.
  std::memset(e + n, 0, entry_size_ - n);
  return lower_bound_entry(e);
}

bool Ordering::matches(Position p, std::string_view partial_key) const {
  if (p.is_end()) return false;
  std::size_t n = std::min<std::size_t>(partial_key.size(), key_length_);
  // Compares only the first n bytes, so an empty text matches any entry that is not end.
  return std::memcmp(leaf_entry(p.leaf, p.slot), partial_key.data(), n) == 0;
}

Ordering::Position Ordering::find(const char* key, uint32_t recno) const {
  char e[KeyBufferSize];
  make_entry(e, key, recno);
  Position p = lower_bound_entry(e);
  // The lower bound is the pair only if it equals the whole entry.
  if (p.is_end() || std::memcmp(leaf_entry(p.leaf, p.slot), e, entry_size_) != 0) return end();
  return p;
}

Ordering::Position Ordering::first() const {
  if (size_ == 0) return end();
  return Position{first_leaf_, 0};
}

Ordering::Position Ordering::last() const {
  if (size_ == 0) return end();
  // The last slot of the last leaf in the chain.
  return Position{last_leaf_, leaves_[last_leaf_].count - 1};
}

Ordering::Position Ordering::next(Position p) const {
  if (p.is_end()) return end();
  // Steps within the leaf, then to slot 0 of the next leaf in the chain.
  if (p.slot + 1 < leaves_[p.leaf].count) return Position{p.leaf, p.slot + 1};
  uint32_t nx = leaves_[p.leaf].next;
  return nx == kNone ? end() : Position{nx, 0};
}

Ordering::Position Ordering::prev(Position p) const {
  // Stepping back from end gives the last entry.
  if (p.is_end()) return last();
  if (p.slot > 0) return Position{p.leaf, p.slot - 1};
  uint32_t pv = leaves_[p.leaf].prev;
  // Before slot 0 of the first leaf there is nothing, so end is returned.
  return pv == kNone ? end() : Position{pv, leaves_[pv].count - 1};
}

std::string_view Ordering::key(Position p) const {
  // The view points into leaf storage, not a copy, so a later insert, erase, build or clear can
  // change or free its bytes.
  return std::string_view(leaf_entry(p.leaf, p.slot), key_length_);
}

uint32_t Ordering::recno(Position p) const {
  const auto* r = reinterpret_cast<const uint8_t*>(leaf_entry(p.leaf, p.slot) + key_length_);
  // Reassembles the big-endian bytes written by make_entry.
  return (uint32_t{r[0]} << 24) | (uint32_t{r[1]} << 16) | (uint32_t{r[2]} << 8) | r[3];
}

// ------------------------------------------------------------ insert

bool Ordering::insert(const char* key, uint32_t recno) {
  char e[KeyBufferSize];
  make_entry(e, key, recno);
  // path_ records (inner node, child index) top down; insert_into_parent walks it back up from the
  // deepest entry.
  path_.clear();
  uint32_t node = root_;
  for (int level = height_; level > 0; --level) {
    uint32_t i = child_for(node, e);
    path_.emplace_back(node, i);
    node = inner_children(node)[i];
  }
  const uint32_t leaf = node;
  const uint32_t slot = leaf_lower(leaf, e);
  const uint32_t count = leaves_[leaf].count;
  // The exact pair is already present, and nothing is changed.
  if (slot < count && std::memcmp(leaf_entry(leaf, slot), e, entry_size_) == 0) return false;
  ++size_;
  // With room in the leaf, the tail is shifted one slot right and the entry written at its place.
  if (count < leaf_cap_) {
    char* at = leaf_entry(leaf, slot);
    std::memmove(at + entry_size_, at, static_cast<std::size_t>(count - slot) * entry_size_);
    std::memcpy(at, e, entry_size_);
    ++leaves_[leaf].count;
    return true;
  }

  // Full leaf: split.  Appending past the last leaf (records added in key
  // order) leaves the full leaf as it is instead of two half-empty ones.
  const uint32_t right = new_leaf();
  // With 256 entries and the new one at slot 100 of an inner leaf, mid is 128 and each half holds
  // 128. Appending past the end of the last leaf gives mid = count, so the new right leaf starts
  // empty.
  const uint32_t mid = (slot == count && leaves_[leaf].next == kNone) ? count : count / 2;
  std::memcpy(leaf_entry(right, 0), leaf_entry(leaf, mid),
              static_cast<std::size_t>(count - mid) * entry_size_);
  leaves_[right].count = count - mid;
  leaves_[leaf].count = mid;
  // Splices the right leaf into the chain after leaf, making it last_leaf_ when leaf was last.
  leaves_[right].next = leaves_[leaf].next;
  leaves_[right].prev = leaf;
  if (leaves_[leaf].next != kNone)
    leaves_[leaves_[leaf].next].prev = right;
  else
    last_leaf_ = right;
  leaves_[leaf].next = right;

  // Slot mid stays left; with mid 128, slot 200 goes right at slot 72, and when mid equals count
  // the entry goes to the empty right leaf at slot 0.
  const bool to_left = mid != count && slot <= mid;
  const uint32_t target = to_left ? leaf : right;
  const uint32_t tslot = to_left ? slot : slot - mid;
  char* at = leaf_entry(target, tslot);
  std::memmove(at + entry_size_, at,
               static_cast<std::size_t>(leaves_[target].count - tslot) * entry_size_);
  std::memcpy(at, e, entry_size_);
  ++leaves_[target].count;

  // The right leaf's first entry is the lower bound of everything in it and becomes its separator.
  char sep[KeyBufferSize];
  std::memcpy(sep, leaf_entry(right, 0), entry_size_);
  // Starts at the deepest inner level; at height 0 the path is empty, k is -1 and a new root is
  // made.
  insert_into_parent(path_, static_cast<int>(path_.size()) - 1, sep, right);
  return true;
}

// Puts child `right` with separator `sep` just after the child that path[k]
// descended into, splitting inner nodes up to the root as needed.
void Ordering::insert_into_parent(std::vector<std::pair<uint32_t, uint32_t>>& path, int k,
                                  const char* sep, uint32_t right) {
  // The split has passed the root: a new root with the old root and right as its two children
  // grows the tree by one level.
  if (k < 0) {
    uint32_t old_root = root_;
    uint32_t r = new_inner();
    inners_[r].count = 2;
    inner_children(r)[0] = old_root;
    inner_children(r)[1] = right;
    std::memcpy(inner_sep(r, 1), sep, entry_size_);
    root_ = r;
    ++height_;
    return;
  }
  const uint32_t node = path[k].first;
  // The new child goes right after the child that was descended into.
  const uint32_t at = path[k].second + 1;
  const uint32_t count = inners_[node].count;
  if (count < inner_cap_) {
    uint32_t* kids = inner_children(node);
    // With count 4 and at 2, children 2 and 3 move to 3 and 4, separators 2 and 3 move the same
    // way, and the new separator lands at 2.
    std::memmove(kids + at + 1, kids + at, (count - at) * sizeof(uint32_t));
    kids[at] = right;
    if (at < count)
      std::memmove(inner_sep(node, at + 1), inner_sep(node, at),
                   static_cast<std::size_t>(count - at) * entry_size_);
    std::memcpy(inner_sep(node, at), sep, entry_size_);
    ++inners_[node].count;
    return;
  }

  // Full inner node: lay out count + 1 children and their separators, keep
  // the first half here, move the rest to a new node and pass the middle
  // separator up.
  const std::size_t e = entry_size_;
  // Full node: temporary copies hold count + 1 children and their separators, separator slot 0
  // unused.
  std::vector<uint32_t> kids(inner_children(node), inner_children(node) + count);
  std::vector<char> seps(static_cast<std::size_t>(count + 1) * e);
  std::memcpy(seps.data() + e, inner_sep(node, 1), (count - 1) * e);
  kids.insert(kids.begin() + at, right);
  std::memmove(seps.data() + (at + 1) * e, seps.data() + at * e, (count - at) * e);
  std::memcpy(seps.data() + at * e, sep, e);

  const uint32_t total = count + 1;
  // With inner_cap_ 204, total 205: 102 children stay here and 103 move to the sibling; separator
  // 102, the lower bound of the sibling's subtree, goes up and is stored in neither node.
  const uint32_t keep = total / 2;
  const uint32_t sibling = new_inner();
  inners_[node].count = keep;
  inners_[sibling].count = total - keep;
  std::memcpy(inner_children(node), kids.data(), keep * sizeof(uint32_t));
  std::memcpy(inner_sep(node, 1), seps.data() + e, (keep - 1) * e);
  std::memcpy(inner_children(sibling), kids.data() + keep, (total - keep) * sizeof(uint32_t));
  std::memcpy(inner_sep(sibling, 1), seps.data() + (keep + 1) * e, (total - keep - 1) * e);
  char up[KeyBufferSize];
  std::memcpy(up, seps.data() + keep * e, e);
  // May split each ancestor in turn, up to a new root.
  insert_into_parent(path, k - 1, up, sibling);
}

// ------------------------------------------------------------ erase

bool Ordering::erase(const char* key, uint32_t recno) {
  char e[KeyBufferSize];
  make_entry(e, key, recno);
  // Same descent as insert, keeping the path for rebalancing.
  path_.clear();
  uint32_t node = root_;
  for (int level = height_; level > 0; --level) {
    uint32_t i = child_for(node, e);
    path_.emplace_back(node, i);
    node = inner_children(node)[i];
  }
  const uint32_t leaf = node;
  const uint32_t slot = leaf_lower(leaf, e);
  const uint32_t count = leaves_[leaf].count;
  // Separators are lower bounds of their subtrees, so an entry equal to a
  // separator is always in the child right of it: one path suffices.
  if (slot >= count || std::memcmp(leaf_entry(leaf, slot), e, entry_size_) != 0) return false;
  // Closes the gap left by the erased entry.
  char* at = leaf_entry(leaf, slot);
  std::memmove(at, at + entry_size_, static_cast<std::size_t>(count - slot - 1) * entry_size_);
  --leaves_[leaf].count;
  --size_;
  rebalance_after_erase(path_, leaf);
  return true;
}

void Ordering::rebalance_after_erase(std::vector<std::pair<uint32_t, uint32_t>>& path,
                                     uint32_t leaf) {
  // A root leaf may hold any number of entries, including none.
  if (height_ == 0) return;
  // With 256 slots, a leaf is repaired once it falls below 64 entries.
  const uint32_t min_leaf = std::max<uint32_t>(1, leaf_cap_ / 4);
  uint32_t count = leaves_[leaf].count;
  if (count >= min_leaf) return;

  // The deepest path entry is the leaf's parent and the leaf's index in it.
  int k = static_cast<int>(path.size()) - 1;
  uint32_t parent = path[k].first;
  uint32_t i = path[k].second;
  uint32_t* kids = inner_children(parent);
  uint32_t remove_at = kNone;  // child of `parent` that goes away

  // Takes a leaf out of the chain, moving first_leaf_ or last_leaf_ when it was at an end, and
  // frees its id.
  auto unlink = [&](uint32_t l) {
    const LeafMeta m = leaves_[l];
    if (m.prev != kNone)
      leaves_[m.prev].next = m.next;
    else
      first_leaf_ = m.next;
    if (m.next != kNone)
      leaves_[m.next].prev = m.prev;
    else
      last_leaf_ = m.prev;
    free_leaf(l);
  };

  // Merges into the left sibling under the same parent when both fit in one leaf, e.g. 200 + 50
  // entries in 256 slots.
  if (i > 0 && leaves_[kids[i - 1]].count + count <= leaf_cap_) {
    uint32_t left = kids[i - 1];
    std::memcpy(leaf_entry(left, leaves_[left].count), leaf_entry(leaf, 0),
                static_cast<std::size_t>(count) * entry_size_);
    leaves_[left].count += count;
    unlink(leaf);
    remove_at = i;
  } else if (i + 1 < inners_[parent].count && count + leaves_[kids[i + 1]].count <= leaf_cap_) {
    uint32_t right = kids[i + 1];
    std::memcpy(leaf_entry(leaf, count), leaf_entry(right, 0),
                static_cast<std::size_t>(leaves_[right].count) * entry_size_);
    leaves_[leaf].count += leaves_[right].count;
    unlink(right);
    remove_at = i + 1;
  } else if (count == 0) {
    unlink(leaf);
    remove_at = i;
  } else {
    return;
  }

  // Remove child `remove_at` from the inner node at path[k], then repair
  // that node the same way, level by level.
  const uint32_t min_inner = std::max<uint32_t>(2, inner_cap_ / 4);
  for (;;) {
    parent = path[k].first;
    uint32_t* pk = inner_children(parent);
    uint32_t pc = inners_[parent].count;
    // Shifts the children after remove_at left by one.
    std::memmove(pk + remove_at, pk + remove_at + 1, (pc - remove_at - 1) * sizeof(uint32_t));
    // Removing child 0 drops separator 1 (the new child 0 needs none).
    uint32_t sep_at = remove_at == 0 ? 1 : remove_at;
    // With 4 children and child 2 removed, separator 3 moves to slot 2; removing the last child
    // needs no shift, since the lower count discards its separator.
    if (sep_at + 1 < pc)
      std::memmove(inner_sep(parent, sep_at), inner_sep(parent, sep_at + 1),
                   static_cast<std::size_t>(pc - sep_at - 1) * entry_size_);
    pc = --inners_[parent].count;

    // The root may keep any number of children.
    if (k == 0) {
      // The root: shrink the tree while it has a single child.
      while (height_ > 0 && inners_[root_].count == 1) {
        uint32_t old = root_;
        root_ = inner_children(old)[0];
        free_inner(old);
        --height_;
      }
      if (height_ > 0 && inners_[root_].count == 0) {  // cannot happen: leaves merge first
        free_inner(root_);
        clear();
      }
      return;
    }
    // A non-root node with enough children stops the repair here.
    if (pc >= min_inner) return;

    // j is this node's index in its parent gp.
    uint32_t gp = path[k - 1].first;
    uint32_t j = path[k - 1].second;
    uint32_t* gk = inner_children(gp);
    const std::size_t e = entry_size_;
    // Merges this node into its left sibling when the children fit in one node.
    if (j > 0 && inners_[gk[j - 1]].count + pc <= inner_cap_) {
      uint32_t left = gk[j - 1];
      uint32_t lc = inners_[left].count;
      if (pc > 0) {
        std::memcpy(inner_children(left) + lc, inner_children(parent), pc * sizeof(uint32_t));
        // gp's separator j is the lower bound of this node's subtree, so it becomes the separator
        // before this node's first child inside left.
        std::memcpy(inner_sep(left, lc), inner_sep(gp, j), e);
        if (pc > 1) std::memcpy(inner_sep(left, lc + 1), inner_sep(parent, 1), (pc - 1) * e);
      }
      inners_[left].count = lc + pc;
      free_inner(parent);
      remove_at = j;
    } else if (j + 1 < inners_[gp].count && pc + inners_[gk[j + 1]].count <= inner_cap_) {
      uint32_t right = gk[j + 1];
      uint32_t rc = inners_[right].count;
      std::memcpy(inner_children(parent) + pc, inner_children(right), rc * sizeof(uint32_t));
      // With no children left here the right node's children simply move in
      // and the separator between the two is not needed.
      if (pc > 0) std::memcpy(inner_sep(parent, pc), inner_sep(gp, j + 1), e);
      if (rc > 1) std::memcpy(inner_sep(parent, pc + 1), inner_sep(right, 1), (rc - 1) * e);
      inners_[parent].count = pc + rc;
      free_inner(right);
      remove_at = j + 1;
    } else if (pc == 0) {
      free_inner(parent);
      remove_at = j;
    } else {
      return;
    }
    // Repeats one level up, removing child remove_at from gp.
    --k;
  }
}

// ------------------------------------------------------------ checking

bool Ordering::check_node(uint32_t node, int level, const char* lo, const char* hi,
                          std::size_t& count, uint32_t& prev_leaf) const {
  if (level == 0) {
    const LeafMeta& m = leaves_[node];
    // Only the root leaf may be empty.
    if (m.count == 0 && node != root_) return false;
    // Leaves are reached left to right, so each must link back to the previous one visited and be
    // its next.
    if (m.prev != prev_leaf) return false;
    if (prev_leaf != kNone && leaves_[prev_leaf].next != node) return false;
    for (uint32_t s = 0; s < m.count; ++s) {
      const char* x = leaf_entry(node, s);
      // lo is an inclusive bound and hi an exclusive one.
      if (lo && std::memcmp(x, lo, entry_size_) < 0) return false;
      if (hi && std::memcmp(x, hi, entry_size_) >= 0) return false;
      if (s > 0 && std::memcmp(leaf_entry(node, s - 1), x, entry_size_) >= 0) return false;
    }
    count += m.count;
    prev_leaf = node;
    return true;
  }
  const InnerMeta& m = inners_[node];
  if (m.count == 0) return false;
  for (uint32_t i = 0; i < m.count; ++i) {
    // Child i must lie in [separator i, separator i + 1), with the node's own bounds at either
    // end.
    const char* clo = i == 0 ? lo : inner_sep(node, i);
    const char* chi = i + 1 < m.count ? inner_sep(node, i + 1) : hi;
    // Each separator must itself lie within the node's bounds.
    if (i > 0 && lo && std::memcmp(clo, lo, entry_size_) < 0) return false;
    if (i > 0 && hi && std::memcmp(clo, hi, entry_size_) >= 0) return false;
    if (!check_node(inner_children(node)[i], level - 1, clo, chi, count, prev_leaf)) return false;
  }
  return true;
}

bool Ordering::check() const {
  std::size_t count = 0;
  uint32_t prev_leaf = kNone;
  // The root has no bounds; count and prev_leaf collect over the walk.
  if (!check_node(root_, height_, nullptr, nullptr, count, prev_leaf)) return false;
  // The last leaf visited must be last_leaf_, and the entries counted must equal size_.
  if (prev_leaf != last_leaf_) return false;
  if (count != size_) return false;
  return true;
}

}  // namespace orvex::store
