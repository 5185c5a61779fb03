#pragma once
// The undo journal of a transaction (transaction.h): its contents and its
// file image.  Only the transaction and its tests use this directly.
//
// File layout (little endian):
//   "ORVXTXNJ", u32 version (2), u32 number of tables, then per table:
//     u16 length + name relative to the journal: "*.EXT" for the table of
//         the journal's own file set (same directory and base name),
//         otherwise a file name in the journal's directory
//     u32 header length, u32 record length,
//     u64 hash of the header without its date and record count,
//     u32 record count before, u32 record count after,
//     u64 byte size of the file before,
//     u32 number of records, and per record:
//       u32 record number, u8 flags (1: old image follows, 2: new image
//       follows), the old image, the new image; a record without old image
//       was appended, one without new image is cut off by the commit (a
//       pack).  The new image itself (not only a hash of it) lets the proof
//       accept a record torn in the middle of its write, which holds each
//       byte from one of the two.
//   at the end u64 FNV-1a checksum of everything before it and "END.".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::store::journal {

struct Image {
  uint32_t recno = 0;
  bool has_old = false;
  std::string old_image;
  bool has_new = false;
  std::string new_image;
};

struct Table {
  std::string name;
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  uint64_t header_hash = 0;
  uint32_t old_count = 0;
  uint32_t new_count = 0;
  uint64_t old_size = 0;
  std::vector<Image> images;
};

uint64_t hash(std::string_view bytes);
// The header's hash: every byte but the date (1..3) and the count (4..7),
// which every commit rewrites.
uint64_t header_hash(std::string_view header);

std::string encode(const std::vector<Table>& tables);
// False for anything incomplete or damaged.
bool decode(const std::string& image, std::vector<Table>& tables);

// The name a table has in a journal at `journal_host_path`, and back.
std::string relative_name(const std::string& journal_host_path, const std::string& table_host_path);
std::string resolve_name(const std::string& journal_host_path, const std::string& name);

}  // namespace orvex::store::journal
