#pragma once
// Keyboard services: the type-ahead buffer, waiting, polling, peeking, the
// last key taken, and stuffing keys.
#include <deque>
#include <string_view>
#include <vector>

namespace orvex::ui {

class Keyboard {
 public:
  // Next key, waiting as long as needed; sets the last key.
  int wait();
  // Next key or 0 at once; a key taken sets the last key.
  int poll();
  // The key waiting, without taking it; 0 if none.
  int peek();
  int last_key() const { return last_key_; }
  void set_last_key(int k) { last_key_ = k; }
  // Replace the type-ahead buffer with these keys.
  void stuff(const std::vector<int>& keys);
  void stuff(std::string_view cp437_chars);
  void clear() { buffer_.clear(); }
  size_t buffered() const { return buffer_.size(); }

 private:
  std::deque<int> buffer_;
  int last_key_ = 0;
};

Keyboard& keyboard();

}  // namespace orvex::ui
