/*
 * Dispatches the command line. Help and version print and return at once, "export" parses its
 * arguments, checks ORVEX_CLOCK, initialises with frame::S5INI and runs the export, and any other
 * first word is left to the interactive program by returning nothing. Each failure caught here
 * reaches the error stream as one "orvex: " line and becomes the exit code it carries.
 */
#include "cli/command_line.h"

#include <exception>
#include <ostream>

#include "cli/batch_export.h"
#include "cli/cli_failure.h"
#include "cli/export_request.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/clock.h"
#include "store/errors.h"

namespace orvex::cli {

namespace {

int fail(std::ostream& err, const Failure& f) {
  err << "orvex: " << f.message << "\n";
  return f.code;
}

int export_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const ExportRequest req = parse_export_args(args);
    // The clock is checked only when the variable is set and not empty, and only after the
    // arguments parse, so a bad command line is reported before a bad clock.
    if (const char* clock = std::getenv("ORVEX_CLOCK"); clock && *clock && !platform::parse_clock(clock))
      throw Failure{kExitUsage, std::string("ORVEX_CLOCK='") + clock + "' ist keine Zeit der Form JJJJ-MM-TTThh:mm:ss"};
    frame::S5INI();
    run_export(req, out, err);
    return kExitOk;
  } catch (const Failure& f) {
    return fail(err, f);
  } catch (const store::StoreError& e) {
    // A table that turns out damaged while it is read.
    return fail(err, {kExitFailed, std::string("Tabellenfehler: ") + e.what()});
  } catch (const std::bad_alloc&) {
    return fail(err, {kExitFailed, "nicht genug Speicher"});
  }
}

}  // namespace

std::optional<int> run_command_line(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    if (args.size() > 1) return fail(err, {kExitUsage, first + " nimmt kein Argument"});
    out << usage_text();
    return kExitOk;
  }
  if (first == "--version") {
    if (args.size() > 1) return fail(err, {kExitUsage, first + " nimmt kein Argument"});
    out << "orvex (ORVEX Version 5, Release " << frame::program_date() << ")\n";
    return kExitOk;
  }
  // "export" is dropped so the parser sees only its own arguments.
  if (first == "export") return export_command(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  return std::nullopt;
}

}  // namespace orvex::cli
