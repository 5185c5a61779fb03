#pragma once
// Index key expressions: "upper(AUFNCODE)+str(ALFDNR,4)",
// "STR+descend(str(STET,5))+upper(ARTNAME)", "upper(ARTNAME+STR)".
//
// A key text is compiled once against a table's record layout into a short
// list of byte operations on a fixed-length output buffer; evaluating a key
// is then a handful of memcpy-like steps on the raw record with no
// allocation.  Every character key has a length known at compile time
// (fields have fixed widths, str() has a fixed width), which is what lets the
// ordering store keys in fixed-size slots.
//
// Supported: field names (case-insensitive), text literals in '...' or
// "...", numeric literals, `+` (concatenation of texts, sum of numbers),
// upper(c), str(n[,w[,d]]) (right-aligned, width 10 and 0 decimals by
// default, asterisks when the number does not fit), descend(c|n).
// A key whose result is numeric is stored as 8 order-preserving bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.h"
#include "store/field.h"

namespace orvex::store {

// A failure while compiling a key text.  kind() says which error routine
// shows it; model() is the failed operation's pattern with its operands as
// _1, _2, _3 (e.g. "_1 + _2", "UPPER(_1)"), operands() their values or, for
// an undefined identifier, the missing name.
class KeyExprError : public StoreError {
 public:
  enum class Kind { kExpr, kMisc, kUndef };
  KeyExprError(Kind kind, std::string description, std::string model,
               std::vector<std::string> operands, std::string key_text);
  Kind kind() const { return kind_; }
  const std::string& model() const { return model_; }
  const std::vector<std::string>& operands() const { return operands_; }
  const std::string& key_text() const { return detail(); }

 private:
  Kind kind_;
  std::string model_;
  std::vector<std::string> operands_;
};

class KeyExpr {
 public:
  KeyExpr() = default;
  // Compiles `text` against `layout`.  Throws KeyExprError for syntax and
  // type errors and unknown fields, ZeroLengthKey for a key of no bytes.
  KeyExpr(std::string_view text, const RecordLayout& layout);

  // The key text as given (stored in index files, shown to the user).
  const std::string& text() const { return text_; }
  // Bytes of every key of this expression (1..kMaxKeyLength).
  int length() const { return length_; }
  // True when the key is a number (8 order-preserving bytes).
  bool numeric() const { return numeric_; }
  bool empty() const { return length_ == 0; }

  // Evaluates the key on a raw record (deletion flag at byte 0, fields at
  // their layout offsets) into out[0 .. length()).
  void evaluate_into(const char* record, char* out) const;
  std::string evaluate(const char* record) const;

  // Whether the key reads the field with this index in the layout, so a
  // replace of any other field cannot move the record in the ordering.
  bool uses_field(int field_index) const;

  // The search key for a number in a numeric ordering.
  std::string number_key(double value) const;

  static constexpr int kMaxKeyLength = 255;

  // Implementation detail, public for the .cpp's helpers.
  struct NumNode {
    enum Op : uint8_t { kField, kConst, kAdd, kNeg } op;
    int a = 0, b = 0;        // child node indices (kAdd: a + b; kNeg: -a)
    int offset = 0, width = 0, scale = 0;  // kField: record bytes, its decimals
    int64_t value = 0;       // kConst, at `scale`
  };
  struct Step {
    enum Op : uint8_t {
      kCopy, kCopyUpper, kLiteral, kUpper, kDescend, kTrimJoin, kStr, kNumber
    } op;
    int dst = 0, len = 0;    // output range
    int src = 0;             // kCopy*: record offset; kLiteral: offset in literals_;
                             // kTrimJoin: length of the first text
    int num = -1;            // kStr/kNumber: numeric root node
    int decimals = 0;        // kStr
  };

 private:
  friend class KeyCompiler;
  std::string text_;
  int length_ = 0;
  bool numeric_ = false;
  int numeric_scale_ = 0;
  std::vector<Step> steps_;
  std::vector<NumNode> nums_;
  std::string literals_;
  std::vector<int> fields_used_;
};

}  // namespace orvex::store
