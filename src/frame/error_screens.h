#pragma once
// The error screens and the usage log.  A failure that the code where it
// happens does not handle reaches program_entry(), which hands it to one of
// the five error routines by its kind; each draws the error screen, logs the
// failure, shows its details, waits for a key and ends the program with
// ProgramExit{kErrorExit}.
//
// Routine name and line: the engine's exceptions do not know which program
// procedure was running, so procedures that want to be named on the error
// screen place a RoutineScope at their start:
//
//   void DATEILADEN() {
//     frame::RoutineScope routine("DATEILADEN", __LINE__);
//     ...
//     routine.at(__LINE__);   // optional: a closer line before a risky step
//
// The innermost scope names the routine: a failure remembers the innermost
// scope it unwound, since the scopes are gone by the time program_entry()
// catches it.  "<startup>" and line 0 when no scope is involved.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::frame {

// ---------------------------------------------------------- current routine

class RoutineScope {
 public:
  RoutineScope(const char* name, int line);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;
  void at(int line);

 private:
  std::size_t depth_;
  int unwinding_at_start_;
};

// The routine of a failure on its way out (the innermost scope that an
// exception unwound), otherwise the innermost live routine; "<startup>" and
// line 0 when there is neither.
std::string current_routine();
int current_line();
// Forgets all scopes (after an abandoned run in tests).
void reset_routines();

// ---------------------------------------------------------- program failures

// A calculation of a program procedure that cannot be carried out (a mean
// over no relevés, a weight of zero, an item of a list that is not there).
// Raised where it happens instead of computing on with a wrong value; not
// handled, it reaches EXPR_ERROR with its description ("zero divide",
// "type mismatch", "subscript range", "expression error"), the model of the
// operation ("_1 / _2") and up to three operands as shown on the screen, or
// MISC_ERROR when it has no operands (a command that failed).
class ExpressionFailure : public std::runtime_error {
 public:
  ExpressionFailure(std::string description, std::string model, std::vector<std::string> operands = {})
      : std::runtime_error(description + ": " + model),
        description_(std::move(description)),
        model_(std::move(model)),
        operands_(std::move(operands)) {}
  const std::string& description() const { return description_; }
  const std::string& model() const { return model_; }
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  std::string description_;
  std::string model_;
  std::vector<std::string> operands_;
};

// ---------------------------------------------------------- error routines

// The common part of the error screen (face, contact lines, version line);
// the cursor ends at the start of row 12.
void O5ERRSYS();

// Appends one record to the usage log (net_dir() + "log\orvex5.log", opened
// shared in area 8): USERID login name, DATUM "yyyy.mm.dd hh:mm:ss", STATID
// station number, LIZ the text cut to its width.  A missing, locked or
// unreadable log is skipped silently.  The selected area and the exclusive
// open mode are restored.
void O5LOG(const std::string& text);

// The start entry's event text.
inline constexpr const char* kStartLogText = "Start ORVEX 5";

// Each of these draws the screen, logs, shows the details, waits for a key
// and throws ProgramExit{kErrorExit}.  Missing operands are empty texts.
[[noreturn]] void EXPR_ERROR(const std::string& routine, int line, const std::string& description,
                             const std::string& model, const std::string& op1,
                             const std::string& op2 = {}, const std::string& op3 = {});
[[noreturn]] void UNDEF_ERROR(const std::string& routine, int line, const std::string& description,
                              const std::string& model, const std::string& name);
[[noreturn]] void MISC_ERROR(const std::string& routine, int line, const std::string& description,
                             const std::string& model);
// `dos_code` is the operating system's error code of the failed open.  With
// `shared_refusal` (another workstation holds the file) and the command
// "USE" it returns false at once, showing and logging nothing; otherwise it
// never returns.
bool OPEN_ERROR(const std::string& routine, int line, const std::string& description,
                const std::string& model, const std::string& file_name, int dos_code,
                bool shared_refusal = false);
// "index file corrupted" (a description starting with "I"/"i"): the repair
// message, all open index files of the selected area rebuilt, and the end
// without a key.  Every other description waits for a key.  Ends with
// ProgramExit{kErrorExit} in both cases.
[[noreturn]] void DB_ERROR(const std::string& routine, int line, const std::string& description);

// Hands the exception `failure` to its error routine: store::OpenError →
// OPEN_ERROR, store::KeyExprError → EXPR_ERROR / MISC_ERROR / UNDEF_ERROR by
// its kind, ExpressionFailure → EXPR_ERROR (MISC_ERROR without operands),
// store::UnknownField → UNDEF_ERROR, every other store::StoreError
// → DB_ERROR, any other std::exception → MISC_ERROR with its text as
// description.  ProgramExit passes through unchanged.  Never returns.
[[noreturn]] void route_failure(std::exception_ptr failure);

}  // namespace orvex::frame
