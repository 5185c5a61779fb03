#include "ui/hot_keys.h"

#include <gtest/gtest.h>

#include "ui/keys.h"

namespace orvex::ui {
namespace {

TEST(HotKeysTest, BindingHelpAndUnbinding) {
  HotKeys keys;
  std::string calls;
  EXPECT_FALSE(keys.dispatch(key::kF1));  // no help procedure: processed as usual
  keys.set_help([&] { calls += "help "; });
  EXPECT_TRUE(keys.dispatch(key::kF1));
  keys.bind(key::kF1, [&] { calls += "own "; });  // a binding of F1 comes first
  EXPECT_TRUE(keys.dispatch(key::kF1));
  keys.bind(key::kF1, {});  // an empty procedure removes the binding
  EXPECT_TRUE(keys.dispatch(key::kF1));
  EXPECT_FALSE(keys.dispatch('a'));
  EXPECT_EQ(calls, "help own help ");
}

TEST(HotKeysTest, AProcedureMayUnbindItsOwnKeyAndIsNotReentered) {
  HotKeys keys;
  int runs = 0;
  bool inner = true;
  keys.bind(key::kAltF, [&] {
    ++runs;
    EXPECT_FALSE(keys.ready(key::kAltF));
    inner = keys.dispatch(key::kAltF);  // its own key, while it runs
    keys.unbind(key::kAltF);
  });
  EXPECT_TRUE(keys.ready(key::kAltF));
  EXPECT_TRUE(keys.dispatch(key::kAltF));
  EXPECT_FALSE(inner);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(keys.bound(key::kAltF));
  EXPECT_FALSE(keys.dispatch(key::kAltF));
}

}  // namespace
}  // namespace orvex::ui
