/*
 * Compiles an index key text into a flat program and runs that program on raw records. KeyCompiler
 * parses the text by recursive descent into a Node tree. It then type-checks the tree bottom-up,
 * giving each node either a number with a decimal scale or text of fixed length. Finally it emits
 * one kNumber step over a NumNode array, or a sequence of byte Steps writing into the output
 * buffer. evaluate_into replays the steps in order on a record. Numbers are computed as scaled
 * int64 values in Num, with an overflow flag, and become text through format_str or sortable bytes
 * through encode_number. number_key builds the same 8-byte form from a double for searches.
 */
#include "store/key_expr.h"

#include <array>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/cp437.h"

namespace orvex::store {

KeyExprError::KeyExprError(Kind kind, std::string description, std::string model,
                           std::vector<std::string> operands, std::string key_text)
    : StoreError(std::move(description), "INDEX ON", std::move(key_text)),
      kind_(kind),
      model_(std::move(model)),
      operands_(std::move(operands)) {}

namespace {

constexpr int kMaxDigits = 18;  // what an int64 holds without overflow

// Powers 10^0..10^18, indexed by a digit count. 10^18 is the largest that fits an int64.
const int64_t kPow10[19] = {1,
                            10,
                            100,
                            1000,
                            10000,
                            100000,
                            1000000,
                            10000000,
                            100000000,
                            1000000000,
                            10000000000,
                            100000000000,
                            1000000000000,
                            10000000000000,
                            100000000000000,
                            1000000000000000,
                            10000000000000000,
                            100000000000000000,
                            1000000000000000000};

// A numeric value: an integer at a decimal scale, or "too large" (shown as
// asterisks by str()).
struct Num {
  int64_t v = 0;
  bool overflow = false;
};

// m is always a positive power of ten here, so dividing the limits by m gives the largest and
// smallest v that can be multiplied by it.
bool mul_overflows(int64_t v, int64_t m) {
  return v > std::numeric_limits<int64_t>::max() / m || v < std::numeric_limits<int64_t>::min() / m;
}

Num rescale(Num n, int from, int to) {
  if (n.overflow || from == to) return n;
  if (to > from) {
    int d = to - from;
    // Adding more than 18 digits would index past kPow10, so it counts as too large, even for 0.
    if (d > kMaxDigits || mul_overflows(n.v, kPow10[d])) return Num{0, true};
    n.v *= kPow10[d];
    return n;
  }
  // Fewer decimals: round half away from zero, as str() does.
  int d = from - to;
  // Dropping more than 18 digits returns 0 without indexing past kPow10.
  if (d > kMaxDigits) return Num{0, false};
  int64_t p = kPow10[d];
  int64_t q = n.v / p, r = n.v % p;
  if (r < 0) r = -r;
  // Example: 125 at 2 decimals rescaled to 1 gives q=12, r=5, and 2*5>=10, so the result is 13.
  // For -125, % keeps the dividend's sign, so r is made positive first and the result is -13.
  if (r * 2 >= p) q += n.v < 0 ? -1 : 1;
  n.v = q;
  return n;
}

// The number in a numeric field's text: blanks, an optional sign, digits, a
// point and decimals.  Anything else ends the number (a damaged or blank
// field reads as what precedes it, at worst 0).
Num parse_field(const char* p, int width, int scale) {
  // Leading blanks and NUL bytes are skipped before the optional sign.
  int i = 0;
  while (i < width && (p[i] == ' ' || p[i] == '\0')) ++i;
  bool neg = false;
  if (i < width && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  int64_t v = 0;
  int digits = 0;
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) {
    // Leading zeros are not counted, so "0000012" has 2 digits.
    if (v != 0 || p[i] != '0') ++digits;
    v = v * 10 + (p[i] - '0');
    // Capping integer digits at 18 - scale keeps the value times 10^scale within an int64 once the
    // decimals are appended.
    if (digits > kMaxDigits - scale) return Num{0, true};
  }
  int frac = 0;
  if (i < width && p[i] == '.') {
    ++i;
    // Decimals beyond `scale` stop the loop and are dropped, not rounded: "1.239" at scale 2 reads
    // 123.
    for (; i < width && p[i] >= '0' && p[i] <= '9' && frac < scale; ++i, ++frac)
      v = v * 10 + (p[i] - '0');
  }
  // Missing decimals are filled with zeros: "-12.5" at scale 2 gives -1250, and "7" gives 700.
  for (; frac < scale; ++frac) v *= 10;
  return Num{neg ? -v : v, false};
}

// Right-aligned text of n (at `scale` decimals) with `decimals` decimals in
// `width` bytes; asterisks when it does not fit.
void format_str(Num n, int scale, int width, int decimals, char* out) {
  n = rescale(n, scale, decimals);
  if (n.overflow) {
    std::memset(out, '*', width);
    return;
  }
  char buf[48];
  int pos = sizeof buf;
  // The magnitude is taken as unsigned, so INT64_MIN converts without signed overflow.
  uint64_t mag = n.v < 0 ? 0 - static_cast<uint64_t>(n.v) : static_cast<uint64_t>(n.v);
  // Digits are written backwards from the buffer's end: decimals, then the point, then at least
  // one integer digit. So 5 at scale 1 printed with 2 decimals gives "0.50".
  for (int d = 0; d < decimals; ++d) {
    buf[--pos] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  }
  if (decimals > 0) buf[--pos] = '.';
  do {
    buf[--pos] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (n.v < 0) buf[--pos] = '-';
  int len = static_cast<int>(sizeof buf) - pos;
  // Example: 1250 at scale 2, width 5, 1 decimal rescales to 125 and prints "12.5", padded to "
  // 12.5". Width 3 gives "***".
  if (len > width) {
    std::memset(out, '*', width);
    return;
  }
  std::memset(out, ' ', width - len);
  std::memcpy(out + width - len, buf + pos, len);
}

// Numbers sort by the bytes of their key: big endian with the sign bit
// flipped puts negatives first.
void encode_number(int64_t v, char* out) {
  // Flipping the top bit maps negatives to 0x00..0x7F leading bytes and non-negatives to
  // 0x80..0xFF. Unsigned big-endian byte order then matches signed order: -1 becomes
  // 7FFFFFFFFFFFFFFF and 0 becomes 8000000000000000.
  uint64_t u = static_cast<uint64_t>(v) ^ (uint64_t{1} << 63);
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(u & 0xFF);
    u >>= 8;
  }
}

// ---------------------------------------------------------------- parsing

struct Node {
  // `field` is the layout index of a kField. `scale` is set while parsing for number literals and
  // by check() for everything else; `numeric` and `length` are set only by check().
  enum Kind { kField, kText, kNumber, kCall, kAdd, kSub, kNeg } kind;
  std::string name;  // field or function name (upper case); literal bytes
  int field = -1;
  int64_t value = 0;  // kNumber, at `scale`
  int scale = 0;
  std::vector<std::unique_ptr<Node>> args;
  std::string source;  // the text it came from, for error operands
  // Result of type checking.
  bool numeric = false;
  int length = 0;  // character results
};

}  // namespace

// Fills out_ with steps, numeric nodes, literal bytes and used fields from out_.text_. pos_ is the
// parse cursor into that text.
class KeyCompiler {
 public:
  KeyCompiler(KeyExpr& out, const RecordLayout& layout) : out_(out), layout_(layout) {}

  void compile() {
    const std::string& t = out_.text_;
    pos_ = 0;
    // Parsing, checking and emission must run in this order, because emission reads the numeric,
    // scale and length values that check() stores in each node.
    auto root = parse_expr();
    skip_blanks();
    // Text left over after a complete expression, as in "A B", is a syntax error.
    if (pos_ != t.size()) syntax_error();
    check(*root);
    // A numeric key is a single 8-byte kNumber step at offset 0 whose root is the NumNode index
    // returned by emit_num.
    if (root->numeric) {
      out_.numeric_ = true;
      out_.numeric_scale_ = root->scale;
      out_.length_ = 8;
      KeyExpr::Step s{};
      s.op = KeyExpr::Step::kNumber;
      s.dst = 0;
      s.len = 8;
      s.num = emit_num(*root);
      out_.steps_.push_back(s);
    } else {
      // Only empty literals can give zero bytes. That case has its own error, separate from the
      // 255-byte limit below.
      if (root->length == 0) throw ZeroLengthKey("INDEX ON", t);
      if (root->length > KeyExpr::kMaxKeyLength)
        throw KeyExprError(KeyExprError::Kind::kMisc, "expression error", "INDEX ON", {t}, t);
      out_.length_ = root->length;
      emit_char(*root, 0);
    }
  }

 private:
  using P = std::unique_ptr<Node>;

  [[noreturn]] void syntax_error() {
    throw KeyExprError(KeyExprError::Kind::kMisc, "expression error", "INDEX ON", {out_.text_},
                       out_.text_);
  }
  // The reported operands are the source texts of the node's arguments, e.g. "NAME" and "12" for
  // NAME+12.
  [[noreturn]] void type_mismatch(const std::string& model, const Node& n) {
    std::vector<std::string> ops;
    for (auto& a : n.args) ops.push_back(a->source);
    throw KeyExprError(KeyExprError::Kind::kExpr, "type mismatch", model, std::move(ops),
                       out_.text_);
  }

  void skip_blanks() {
    const std::string& t = out_.text_;
    while (pos_ < t.size() && (t[pos_] == ' ' || t[pos_] == '\t')) ++pos_;
  }
  // Skips blanks first and consumes c only when it matches.
  bool accept(char c) {
    skip_blanks();
    if (pos_ < out_.text_.size() && out_.text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Builds a left-associative chain: "A+B-C" becomes Sub(Add(A,B),C). Each node's source runs from
  // the chain's start to the current position.
  P parse_expr() {
    size_t start = pos_;
    P left = parse_unary();
    for (;;) {
      Node::Kind k;
      if (accept('+'))
        k = Node::kAdd;
      else if (accept('-'))
        k = Node::kSub;
      else
        break;
      P right = parse_unary();
      auto n = std::make_unique<Node>();
      n->kind = k;
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      n->source = trimmed(start, pos_);
      left = std::move(n);
    }
    return left;
  }

  P parse_unary() {
    skip_blanks();
    size_t start = pos_;
    // Unary minus nests, so "--X" is Neg(Neg(X)). A unary plus is dropped.
    if (accept('-')) {
      auto n = std::make_unique<Node>();
      n->kind = Node::kNeg;
      n->args.push_back(parse_unary());
      n->source = trimmed(start, pos_);
      return n;
    }
    if (accept('+')) return parse_unary();
    return parse_primary();
  }

  std::string trimmed(size_t a, size_t b) const {
    std::string s = out_.text_.substr(a, b - a);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
  }

  static bool ident_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

  P parse_primary() {
    const std::string& t = out_.text_;
    skip_blanks();
    if (pos_ >= t.size()) syntax_error();
    size_t start = pos_;
    char c = t[pos_];
    auto n = std::make_unique<Node>();
    // A literal ends at the next quote of the same kind, so 'a"b' holds a double quote. There are
    // no escapes.
    if (c == '\'' || c == '"') {
      size_t close = t.find(c, pos_ + 1);
      if (close == std::string::npos) syntax_error();
      n->kind = Node::kText;
      n->name = t.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
    } else if ((c >= '0' && c <= '9') || c == '.') {
      n->kind = Node::kNumber;
      int digits = 0;
      bool point = false;
      while (pos_ < t.size() && ((t[pos_] >= '0' && t[pos_] <= '9') || (t[pos_] == '.' && !point))) {
        if (t[pos_] == '.') {
          point = true;
        } else {
          // Here every digit counts against the 18-digit limit, leading zeros included.
          if (++digits > kMaxDigits) syntax_error();
          n->value = n->value * 10 + (t[pos_] - '0');
          if (point) ++n->scale;
        }
        ++pos_;
      }
      // A lone "." has no digits.
      if (digits == 0) syntax_error();
    } else if (ident_start(c)) {
      while (pos_ < t.size() && ident_char(t[pos_])) ++pos_;
      n->name = cp437::upper(t.substr(start, pos_ - start));
      // A name followed by '(' is a call, and blanks may sit between them. Any other name must be
      // a field of the layout.
      if (accept('(')) {
        n->kind = Node::kCall;
        if (!accept(')')) {
          do n->args.push_back(parse_expr());
          while (accept(','));
          if (!accept(')')) syntax_error();
        }
      } else {
        n->kind = Node::kField;
        n->field = layout_.find(n->name);
        if (n->field < 0)
          throw KeyExprError(KeyExprError::Kind::kUndef, "undefined identifier", "_1",
                             {n->name}, t);
      }
    } else if (accept('(')) {
      P inner = parse_expr();
      if (!accept(')')) syntax_error();
      // The parenthesized node takes the text with its parentheses as its source.
      inner->source = trimmed(start, pos_);
      return inner;
    } else {
      syntax_error();
    }
    n->source = trimmed(start, pos_);
    return n;
  }

  // ------------------------------------------------------------ types

  void check(Node& n) {
    // Children are checked first, because every rule below reads their results.
    for (auto& a : n.args) check(*a);
    switch (n.kind) {
      case Node::kField: {
        const Field& f = layout_.fields[n.field];
        if (f.type == 'N' || f.type == 'F') {
          n.numeric = true;
          n.scale = f.decimals;
        } else {
          n.length = f.width;  // C, D (yyyymmdd sorts as text), L, M as stored
        }
        break;
      }
      case Node::kText:
        n.length = static_cast<int>(n.name.size());
        break;
      case Node::kNumber:
        n.numeric = true;
        break;
      case Node::kAdd:
      case Node::kSub: {
        Node& a = *n.args[0];
        Node& b = *n.args[1];
        // Texts join only with texts and numbers only with numbers. A sum keeps the larger scale,
        // so 1.5+2.25 has scale 2.
        if (a.numeric != b.numeric)
          type_mismatch(n.kind == Node::kAdd ? "_1 + _2" : "_1 - _2", n);
        n.numeric = a.numeric;
        if (n.numeric)
          n.scale = std::max(a.scale, b.scale);
        else
          n.length = a.length + b.length;
        break;
      }
      case Node::kNeg:
        if (!n.args[0]->numeric) type_mismatch("-_1", n);
        n.numeric = true;
        n.scale = n.args[0]->scale;
        break;
      case Node::kCall:
        check_call(n);
        break;
    }
    // Any text result over 4 × 255 = 1020 bytes is refused here. compile() applies the final
    // 255-byte limit.
    if (!n.numeric && n.length > 4 * KeyExpr::kMaxKeyLength) syntax_error();
  }

  // "STR" with 2 arguments gives "STR(_1,_2)".
  static std::string call_model(const std::string& name, size_t args) {
    std::string m = name + "(";
    for (size_t i = 0; i < args; ++i) m += (i ? ",_" : "_") + std::to_string(i + 1);
    return m + ")";
  }

  // A constant small non-negative integer argument (str()'s width, decimals).
  int constant_int(const Node& n) {
    // Only a literal without a point qualifies: "4" passes, "4.0" does not, and "-4" fails as a
    // kNeg node.
    if (n.kind != Node::kNumber || n.scale != 0 || n.value > 255) syntax_error();
    return static_cast<int>(n.value);
  }

  void check_call(Node& n) {
    const std::string model = call_model(n.name, n.args.size());
    if (n.name == "UPPER") {
      if (n.args.size() != 1) syntax_error();
      if (n.args[0]->numeric) type_mismatch(model, n);
      n.length = n.args[0]->length;
    } else if (n.name == "DESCEND") {
      if (n.args.size() != 1) syntax_error();
      n.numeric = n.args[0]->numeric;
      n.scale = n.args[0]->scale;
      n.length = n.args[0]->length;
    } else if (n.name == "STR") {
      if (n.args.empty() || n.args.size() > 3) syntax_error();
      if (!n.args[0]->numeric) type_mismatch(model, n);
      for (size_t i = 1; i < n.args.size(); ++i)
        if (!n.args[i]->numeric) type_mismatch(model, n);
      // str(X) means width 10 and 0 decimals. The decimals must be fewer than the width.
      int width = n.args.size() >= 2 ? constant_int(*n.args[1]) : 10;
      int decimals = n.args.size() >= 3 ? constant_int(*n.args[2]) : 0;
      if (width < 1 || decimals >= width) syntax_error();
      n.length = width;
      n.value = decimals;  // kept for emission
    } else {
      // Any other function name is reported as undefined, with that name as the operand.
      throw KeyExprError(KeyExprError::Kind::kUndef, "missing EXTERNAL", "_1", {n.name},
                         out_.text_);
    }
  }

  // ------------------------------------------------------------ emission

  void note_field(int field) {
    // A linear scan keeps fields_used_ free of duplicates.
    for (int f : out_.fields_used_)
      if (f == field) return;
    out_.fields_used_.push_back(field);
  }

  // Children are appended to nums_ before their parent. Each index therefore exceeds its
  // children's, and the returned index is the subtree's root.
  int emit_num(const Node& n) {
    KeyExpr::NumNode nn{};
    nn.scale = n.scale;
    switch (n.kind) {
      case Node::kField: {
        const Field& f = layout_.fields[n.field];
        note_field(n.field);
        nn.op = KeyExpr::NumNode::kField;
        nn.offset = f.offset;
        nn.width = f.width;
        break;
      }
      case Node::kNumber:
        nn.op = KeyExpr::NumNode::kConst;
        nn.value = n.value;
        break;
      case Node::kAdd:
      case Node::kSub: {
        nn.op = KeyExpr::NumNode::kAdd;
        nn.a = emit_num(*n.args[0]);
        nn.b = emit_num(*n.args[1]);
        // a - b is emitted as a + (-b): a kNeg node at b's scale is inserted and becomes the
        // second operand.
        if (n.kind == Node::kSub) {
          KeyExpr::NumNode neg{};
          neg.op = KeyExpr::NumNode::kNeg;
          neg.a = nn.b;
          neg.scale = n.args[1]->scale;
          out_.nums_.push_back(neg);
          nn.b = static_cast<int>(out_.nums_.size()) - 1;
        }
        break;
      }
      // check_call never marks UPPER or STR numeric, so DESCEND is the only call that reaches
      // here.
      case Node::kNeg:
      case Node::kCall:  // descend() of a number is its negative
        nn.op = KeyExpr::NumNode::kNeg;
        nn.a = emit_num(*n.args[0]);
        break;
      default:
        syntax_error();
    }
    out_.nums_.push_back(nn);
    return static_cast<int>(out_.nums_.size()) - 1;
  }

  // Writes n's bytes into out[dst .. dst + n.length). The second operand of a concatenation starts
  // right after the first operand's length.
  void emit_char(const Node& n, int dst) {
    using S = KeyExpr::Step;
    switch (n.kind) {
      case Node::kField: {
        const Field& f = layout_.fields[n.field];
        note_field(n.field);
        S s{};
        s.op = S::kCopy;
        s.dst = dst;
        s.len = f.width;
        s.src = f.offset;
        out_.steps_.push_back(s);
        break;
      }
      case Node::kText: {
        S s{};
        s.op = S::kLiteral;
        s.dst = dst;
        s.len = n.length;
        s.src = static_cast<int>(out_.literals_.size());
        out_.literals_ += n.name;
        // An empty literal emits no step.
        if (s.len > 0) out_.steps_.push_back(s);
        break;
      }
      case Node::kAdd:
        emit_char(*n.args[0], dst);
        emit_char(*n.args[1], dst + n.args[0]->length);
        break;
      case Node::kSub: {
        // Text minus text: the first text's trailing blanks move to the end.
        emit_char(*n.args[0], dst);
        emit_char(*n.args[1], dst + n.args[0]->length);
        S s{};
        s.op = S::kTrimJoin;
        s.dst = dst;
        s.len = n.length;
        // src is the first text's length, the point evaluate_into searches back from for blanks.
        s.src = n.args[0]->length;
        out_.steps_.push_back(s);
        break;
      }
      case Node::kCall: {
        if (n.name == "STR") {
          S s{};
          s.op = S::kStr;
          s.dst = dst;
          s.len = n.length;
          // The number is formatted from the scale of its own root node, which evaluate_into reads
          // again.
          s.num = emit_num(*n.args[0]);
          s.decimals = static_cast<int>(n.value);
          out_.steps_.push_back(s);
          break;
        }
        size_t before = out_.steps_.size();
        emit_char(*n.args[0], dst);
        // upper() or descend() of zero bytes has nothing to transform.
        if (n.length == 0) break;
        // If the argument emitted exactly one plain field copy, that copy becomes the upper-casing
        // copy instead of adding a second pass.
        if (n.name == "UPPER" && out_.steps_.size() == before + 1 &&
            out_.steps_.back().op == S::kCopy) {
          out_.steps_.back().op = S::kCopyUpper;  // the common upper(FIELD)
          break;
        }
        S s{};
        // Otherwise the argument's steps run first, and this step rewrites their output in place.
        s.op = n.name == "UPPER" ? S::kUpper : S::kDescend;
        s.dst = dst;
        s.len = n.length;
        out_.steps_.push_back(s);
        break;
      }
      default:
        syntax_error();
    }
  }

  KeyExpr& out_;
  const RecordLayout& layout_;
  size_t pos_ = 0;
};

// All compilation happens in the constructor, and any exception from it propagates to the caller.
KeyExpr::KeyExpr(std::string_view text, const RecordLayout& layout) : text_(text) {
  KeyCompiler(*this, layout).compile();
}

namespace {

// Evaluates node i recursively on the record. The result is at nodes[i].scale.
Num eval_num(const std::vector<KeyExpr::NumNode>& nodes, int i, const char* rec) {
  const KeyExpr::NumNode& n = nodes[i];
  switch (n.op) {
    case KeyExpr::NumNode::kField:
      return parse_field(rec + n.offset, n.width, n.scale);
    case KeyExpr::NumNode::kConst:
      return Num{n.value, false};
    case KeyExpr::NumNode::kNeg: {
      Num a = eval_num(nodes, n.a, rec);
      // -INT64_MIN does not fit, so it becomes too large. An already overflowing value keeps its
      // flag, with v at 0.
      if (a.v == std::numeric_limits<int64_t>::min()) return Num{0, true};
      a.v = -a.v;
      return a;
    }
    case KeyExpr::NumNode::kAdd: {
      // Both operands are brought to the sum's scale before adding. Overflow in either operand, in
      // rescaling or in the addition marks the result too large.
      Num a = rescale(eval_num(nodes, n.a, rec), nodes[n.a].scale, n.scale);
      Num b = rescale(eval_num(nodes, n.b, rec), nodes[n.b].scale, n.scale);
      if (a.overflow || b.overflow || __builtin_add_overflow(a.v, b.v, &a.v)) return Num{0, true};
      return a;
    }
  }
  return Num{};
}

}  // namespace

// Steps run in emission order, each on out[dst .. dst + len). kUpper, kDescend and kTrimJoin
// rewrite bytes that earlier steps wrote.
void KeyExpr::evaluate_into(const char* record, char* out) const {
  for (const Step& s : steps_) {
    char* d = out + s.dst;
    switch (s.op) {
      case Step::kCopy:
        std::memcpy(d, record + s.src, s.len);
        break;
      case Step::kCopyUpper: {
        // A table instead of the rule's comparisons: this runs for every
        // byte of every key when a large table is indexed.
        static const std::array<char, 256> kUpper = [] {
          // The lambda fills the table once, when the first kCopyUpper step runs.
          std::array<char, 256> t{};
          for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<char>(cp437::upper(static_cast<uint8_t>(c)));
          return t;
        }();
        const auto* src = reinterpret_cast<const uint8_t*>(record + s.src);
        for (int i = 0; i < s.len; ++i) d[i] = kUpper[src[i]];
        break;
      }
      case Step::kLiteral:
        std::memcpy(d, literals_.data() + s.src, s.len);
        break;
      case Step::kUpper:
        for (int i = 0; i < s.len; ++i) d[i] = cp437::upper(d[i]);
        break;
      case Step::kDescend:
        // 255 - byte reverses the byte order completely (byte 0 included).
        for (int i = 0; i < s.len; ++i) d[i] = static_cast<char>(255 - static_cast<uint8_t>(d[i]));
        break;
      case Step::kTrimJoin: {
        // Example: "AB  " minus "CD" (first 4, len 6) finds 2 blanks. "CD" moves to offset 2 and
        // the last two bytes become blanks, giving "ABCD  ".
        int first = s.src;
        int blanks = 0;
        while (blanks < first && d[first - 1 - blanks] == ' ') ++blanks;
        if (blanks > 0) {
          std::memmove(d + first - blanks, d + first, s.len - first);
          std::memset(d + s.len - blanks, ' ', blanks);
        }
        break;
      }
      case Step::kStr:
        format_str(eval_num(nums_, s.num, record), nums_[s.num].scale, s.len, s.decimals, d);
        break;
      case Step::kNumber: {
        Num n = eval_num(nums_, s.num, record);
        int64_t v = n.v;
        // A too-large number of either sign is keyed as INT64_MAX, which sorts after every exact
        // value.
        if (n.overflow) v = std::numeric_limits<int64_t>::max();
        encode_number(v, d);
        break;
      }
    }
  }
}

std::string KeyExpr::evaluate(const char* record) const {
  // A fresh string of length() bytes serves as the output buffer.
  std::string key(length_, '\0');
  evaluate_into(record, key.data());
  return key;
}

bool KeyExpr::uses_field(int field_index) const {
  for (int f : fields_used_)
    if (f == field_index) return true;
  return false;
}

std::string KeyExpr::number_key(double value) const {
  std::string key(8, '\0');
  // The double is scaled to the key's decimals and rounded half away from zero: 1.25 at scale 1
  // gives 12.5, then 13.
  double scaled = std::round(value * static_cast<double>(kPow10[numeric_scale_]));
  int64_t v;
  // Values at or beyond ±9.2e18 are clamped to the int64 limits, because converting an
  // out-of-range double to int64 would be undefined.
  if (scaled >= 9.2e18)
    v = std::numeric_limits<int64_t>::max();
  else if (scaled <= -9.2e18)
    v = std::numeric_limits<int64_t>::min();
  else
    v = static_cast<int64_t>(scaled);
  encode_number(v, key.data());
  return key;
}

}  // namespace orvex::store
