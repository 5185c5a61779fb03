// The keyboard's type-ahead buffer: waiting, polling, peeking, the last key
// and stuffing, over a front end that has keys typed ahead as a terminal
// does.
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/script_driver.h"
#include "ui/frontend.h"
#include "ui/keys.h"

namespace orvex::ui {
namespace {

class TypedAhead final : public Frontend {
 public:
  explicit TypedAhead(std::deque<int> keys) : keys_(std::move(keys)) {}
  void present(const VirtualScreen&) override { ++presented; }
  int wait_key() override { return poll_key(); }
  int poll_key() override {
    if (keys_.empty()) return 0;
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  int presented = 0;

 private:
  std::deque<int> keys_;
};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::reset_ui(); }
  void TearDown() override {
    set_frontend(previous_);
    testsupport::reset_ui();
  }
  void install(TypedAhead& fe) { set_frontend(&fe); }

  Frontend* previous_ = frontend();
};

TEST_F(KeyboardTest, PeekLeavesTheKeyAndTheLastKeyPollTakesIt) {
  TypedAhead typed({'a', key::kEnter});
  install(typed);
  Keyboard& kb = keyboard();
  kb.set_last_key(key::kEsc);
  EXPECT_EQ(kb.peek(), 'a');
  EXPECT_EQ(kb.peek(), 'a');
  EXPECT_EQ(kb.last_key(), key::kEsc);
  EXPECT_EQ(kb.poll(), 'a');
  EXPECT_EQ(kb.last_key(), 'a');
  EXPECT_EQ(kb.wait(), key::kEnter);
  EXPECT_EQ(kb.last_key(), key::kEnter);
  // Nothing waiting: 0 at once, and the last key stays.
  EXPECT_EQ(kb.peek(), 0);
  EXPECT_EQ(kb.poll(), 0);
  EXPECT_EQ(kb.last_key(), key::kEnter);
}

TEST_F(KeyboardTest, StuffReplacesTheBufferAndComesBeforeTypedKeys) {
  TypedAhead typed({'t'});
  install(typed);
  Keyboard& kb = keyboard();
  kb.stuff("xyz");
  kb.stuff({key::kDown, key::kDown});  // replaces, does not add
  EXPECT_EQ(kb.buffered(), 2u);
  EXPECT_EQ(kb.wait(), key::kDown);
  EXPECT_EQ(kb.wait(), key::kDown);
  EXPECT_EQ(typed.presented, 0);
  EXPECT_EQ(kb.wait(), 't');
  EXPECT_EQ(typed.presented, 1);
  // Code page 437 characters are stuffed as their byte values.
  kb.stuff("\x84\xE1");
  EXPECT_EQ(kb.wait(), 0x84);
  EXPECT_EQ(kb.wait(), 0xE1);
}

TEST_F(KeyboardTest, WaitWithoutAnySourceOfKeysEnds) {
  set_frontend(nullptr);
  keyboard().stuff("q");
  EXPECT_EQ(keyboard().wait(), 'q');
  EXPECT_THROW(keyboard().wait(), NoMoreKeys);
}

}  // namespace
}  // namespace orvex::ui
