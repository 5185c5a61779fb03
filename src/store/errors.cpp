/*
 * Turns the platform file failure being handled into the engine's own error, telling a full disk
 * or quota apart from other failures.
 */
#include "store/errors.h"

#include <cerrno>

#include "platform/file_seam.h"

namespace orvex::store {

void rethrow_io_error(const std::string& operation) {
  try {
    // A bare throw with no exception in flight calls std::terminate, so this may only be called
    // from inside a catch block.
    throw;
  } catch (const platform::FileError& e) {
    if (e.err() == ENOSPC || e.err() == EDQUOT) throw DiskFull(operation, e.path());
    throw WriteError(operation, e.what(), e.dos_code());
  }
}

}  // namespace orvex::store
