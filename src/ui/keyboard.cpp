/*
 * Hands out keys from a type-ahead deque first, which stuff() fills and peek() tops up, then from
 * the front end registered with set_frontend(). Every key that wait() or poll() takes, other than
 * poll's 0, becomes the last key.
 */
#include "ui/keyboard.h"

#include "ui/frontend.h"

namespace orvex::ui {

namespace {
Frontend* g_frontend = nullptr;
}

Frontend* frontend() { return g_frontend; }
void set_frontend(Frontend* fe) { g_frontend = fe; }

int Keyboard::wait() {
  int k;
  if (!buffer_.empty()) {
    k = buffer_.front();
    buffer_.pop_front();
  } else {
    Frontend* fe = frontend();
    if (!fe) throw NoMoreKeys{};
    // Shows the drawn screen before blocking, so the user sees it while waiting.
    fe->present(screen());
    k = fe->wait_key();
  }
  last_key_ = k;
  return k;
}

int Keyboard::poll() {
  int k = 0;
  if (!buffer_.empty()) {
    k = buffer_.front();
    buffer_.pop_front();
  } else if (Frontend* fe = frontend()) {
    k = fe->poll_key();
  }
  if (k) last_key_ = k;
  return k;
}

int Keyboard::peek() {
  if (buffer_.empty()) {
    Frontend* fe = frontend();
    int k = fe ? fe->poll_key() : 0;
    if (!k) return 0;
    // Kept in the buffer so the next wait() or poll() returns this same key.
    buffer_.push_back(k);
  }
  return buffer_.front();
}

void Keyboard::stuff(const std::vector<int>& keys) {
  buffer_.assign(keys.begin(), keys.end());
}

void Keyboard::stuff(std::string_view chars) {
  buffer_.clear();
  for (char c : chars) buffer_.push_back(static_cast<unsigned char>(c));
}

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

}  // namespace orvex::ui
