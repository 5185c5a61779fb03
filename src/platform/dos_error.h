#pragma once
// DOS error codes, as the program reports them after a failed file operation.

namespace orvex::platform {

enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,  // also a lock or sharing conflict
};

// Maps an errno value to the DOS code; codes without a DOS counterpart are
// passed through unchanged.
int dos_error_from_errno(int err);

// The DOS error code of the last failed file operation of this process.
int last_dos_error();
void set_last_dos_error(int code);

}  // namespace orvex::platform
