#pragma once
// Form input: fields placed one by one, then edited together.
//
//   Form form;
//   write_at(16, 3, "Schicht : ");
//   form.add_after(layer, "!", [&] { return layer_ok(); });
//   form.add(17, 13, cover, "XXXX");
//   form.read();
//   if (keyboard().last_key() == key::kEsc) ...
//
// A field is bound to a text variable, a number variable, or a getter/setter
// pair (table fields).  Its template decides how many positions it has and
// what each position takes:
//
//   X  any character            9  a digit (in number fields also a sign)
//   !  any character, letters   #  a digit, a blank or a sign
//      upper-cased              A  a letter      N  a letter or a digit
//   .  in a number field: where the decimal point stands; elsewhere, like
//      every other character, a fixed character the cursor passes over
//   @! (function, before the template and a blank) every letter upper-cased
//   @K the first key, when it is a character, clears the field first
//
// An empty template gives a text field as many "X" positions as its value has
// characters, and a number field its width with the decimal point in place.
// A template shorter than the value limits input to the template's length;
// the characters beyond it are kept as they were.
//
// Keys: characters overwrite (Ins toggles insert mode for all later forms
// too); Left, Right, Home, End, Ctrl-Left, Ctrl-Right move; Backspace and
// Del delete; Ctrl-Y clears to the end, Ctrl-U undoes the edits of the
// field.  Enter, Down and Tab go to the next field, Up to the previous one;
// Enter in the last field ends the input, and so do Up in the first and Down
// in the last field when the edge switch is on (ui_settings()).  PgUp, PgDn
// and Ctrl-End end the input from any field.  Leaving a field stores an
// edited value into its variable and then asks its validation; a refusal
// keeps the cursor in the field.  Esc ends at once without validation and
// without storing the field being edited.
//
// Every key is taken through keyboard(), so the last key tells how the input
// ended; bound hot keys run their procedure instead of being processed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::ui {

using Validation = std::function<bool()>;

// What a field reads and writes.
class FieldBinding {
 public:
  // A text variable.
  FieldBinding(std::string& var);  // NOLINT(google-explicit-constructor)
  // A text value behind a getter and setter (a table field).
  FieldBinding(std::function<std::string()> get, std::function<void(const std::string&)> set);
  // A number variable or a numeric table field, shown right-aligned in
  // `width` columns with `decimals` decimals.
  static FieldBinding number(double& var, int width, int decimals);
  static FieldBinding number(std::function<double()> get, std::function<void(double)> set,
                             int width, int decimals);

 private:
  friend class Form;
  FieldBinding() = default;
  bool numeric_ = false;
  int width_ = 0;
  int decimals_ = 0;
  std::function<std::string()> get_text_;
  std::function<void(const std::string&)> set_text_;
  std::function<double()> get_number_;
  std::function<void(double)> set_number_;
};

class Form {
 public:
  // Places a field at row, col and shows it in the enhanced colour current
  // now (the field keeps that colour while the form runs).
  void add(int row, int col, FieldBinding binding, std::string_view templ = {},
           Validation valid = {});
  // "Write after": places the field one column past the cursor that
  // write_at left behind the label, so one blank stands between the label
  // and the field (kWriteAfterGap).
  static constexpr int kWriteAfterGap = 1;
  void add_after(FieldBinding binding, std::string_view templ = {}, Validation valid = {});

  // Edits the pending fields together, then discards them.  Returns the last
  // key (27 when the input was left with Esc).
  int read();

  size_t pending() const { return fields_.size(); }
  void clear() { fields_.clear(); }

 private:
  struct Field {
    int row = 0;
    int col = 0;
    FieldBinding binding;
    std::string mask;  // one template character per position
    bool upper = false;  // @!
    bool clear_first = false;  // @K
    Validation valid;
    uint8_t attr = 0;
  };
  enum Exit { kStay, kNext, kPrevious, kEndAll, kEscape };

  std::string load(const Field& f) const;
  void show(const Field& f, const std::string& buffer) const;
  void store(Field& f, const std::string& buffer);
  Exit edit(Field& f, int direction);

  std::vector<Field> fields_;
};

}  // namespace orvex::ui
