/*
 * Translates errno values into DOS error codes and keeps the process's last DOS error in one
 * file-level variable that the setter overwrites.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace orvex::platform {

int dos_error_from_errno(int err) {
  switch (err) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EAGAIN:
    case EROFS:
    case EBUSY: return kDosAccessDenied;
    // Any errno not listed comes back unchanged, so a caller can receive a value outside the DOS
    // codes.
    default: return err;
  }
}

namespace {
int g_last_error = 0;
}

int last_dos_error() { return g_last_error; }
void set_last_dos_error(int code) { g_last_error = code; }

}  // namespace orvex::platform
