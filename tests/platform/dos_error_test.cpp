/*
 * Checks the translation of host errno values into DOS error codes.
 */
#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orvex::platform {

TEST(DosError, MapsErrnoToDosCodes) {
  EXPECT_EQ(dos_error_from_errno(ENOENT), 2);
  EXPECT_EQ(dos_error_from_errno(ENOTDIR), 3);
  EXPECT_EQ(dos_error_from_errno(EMFILE), 4);
  EXPECT_EQ(dos_error_from_errno(EACCES), 5);
  EXPECT_EQ(dos_error_from_errno(EAGAIN), 5);
  // ENOSPC has no DOS mapping here and comes back as its own errno value.
  EXPECT_EQ(dos_error_from_errno(ENOSPC), ENOSPC);
}

}  // namespace orvex::platform
