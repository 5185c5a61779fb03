#include "frame/error_screens.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_ops.h"
#include "platform/file_seam.h"
#include "platform/host_info.h"
#include "frame/program_exit.h"
#include "store/errors.h"
#include "store/field.h"
#include "store/key_expr.h"
#include "store/work_areas.h"
#include "ui/console.h"
#include "ui/screen_services.h"

namespace orvex::frame {

namespace {

using cp437::lit;

struct Routine {
  const char* name;
  int line;
};
std::vector<Routine>& routines() {
  static std::vector<Routine> stack;
  return stack;
}

// Where the failure that is on its way to program_entry() happened.  The
// scopes between the throw and the catch are gone by the time the error
// routine runs, so the innermost one leaves its name here while it unwinds.
// Any scope that starts, moves on or ends normally afterwards shows that an
// earlier failure was handled on the spot, and clears it again.
struct FailureSite {
  bool set = false;
  Routine where{"", 0};
};
FailureSite g_failure_site;

// Set while an error screen is up: a failure in there has no routine of its
// own and ends the program at once.
bool g_in_error_screen = false;

// Host path of the index file whose damage is on its way to DB_ERROR, when
// the engine named it.
std::string g_damaged_index;

// The repair after "index file corrupted": every index file attached to the
// work area that holds the damaged one (else the current area) is built
// anew from its table.  A damaged file that could not even be attached is
// removed, so that it is built like a missing one when it is next needed.
// Both only while no other program holds the table (exclusive use, or the
// holder byte had alone).
void repair_indexes() {
  store::WorkAreas& w = db();
  store::Area* area = &w.current();
  bool attached = g_damaged_index.empty();
  for (int n = 1; n <= store::WorkAreas::kAreas && !attached; ++n) {
    store::Area& a = w.area(n);
    if (!a.used()) continue;
    for (int i = 1; i <= a.index_count(); ++i) {
      if (a.index_path(i) == g_damaged_index) {
        area = &a;
        attached = true;
      }
    }
  }
  if (area->used() && area->index_count() > 0) area->reindex();
  if (attached || !platform::file_exists(g_damaged_index)) return;
  if (area->used() && !area->hold(store::DbfTable::Hold::kAlone)) return;
  platform::file_seam().remove(g_damaged_index);
}

struct ErrorScreenGuard {
  ErrorScreenGuard() {
    if (g_in_error_screen) throw ProgramExit{kErrorExit};
    g_in_error_screen = true;
  }
  ~ErrorScreenGuard() { g_in_error_screen = false; }
};

// The face of the error screen, rows 1-9 from column 2, with the text that
// follows the drawing on its row (the drawing keeps its trailing blanks, so
// the texts line up at column 21).
struct FaceRow {
  const char* drawing;
  const char* text;
};
constexpr FaceRow kFace[9] = {
    {" \\\\\\\\\\\\\\\\\\////", ""},
    {"/             \\    ", "Leider ist ein  P R O G R A M M F E H L E R  aufgetreten."},
    {"│\\╔══╗───╔══╗/│", ""},
    {"│ ║ O║ │ ║ O║ │    ", "Bitte notieren Sie die unten angeführten Fehlercodes"},
    {"│ ╚══╝ │ ╚══╝ │    ", "und melden Sie den Fehler mit diesen Angaben so, wie"},
    {"│             │    ", "es die Datei README.md des Projekts beschreibt."},
    {" \\   ┌───┐   /     ", "Danach kann ORVEX wieder gestartet werden."},
    {"   \\ └───┘ /", ""},
    {"     ─────", ""},
};

void detail_line(const std::string& label, const std::string& value) {
  ui::con_newline();
  ui::con_write(label);
  ui::con_write(" ");
  ui::con_write(value);
}

// The three lines every routine shows after the common screen.
void common_lines(const std::string& routine, int line, const std::string& description) {
  ui::set_color("n/w");
  detail_line("Unterprogramm: ", routine);
  ui::con_newline();
  ui::con_write("Zeile        : ");
  ui::con_write(" ");
  ui::con_write(static_cast<long long>(line));
  detail_line("Fehlerart    : ", description);
}

// The end of every routine that waits: a line break, then in "w/n" the
// prompt one line further down and a key.
[[noreturn]] void wait_and_end() {
  ui::con_newline();
  ui::set_color("w/n");
  ui::con_wait();
  throw ProgramExit{kErrorExit};
}

const char* dos_error_text(int code) {
  switch (code) {
    case 2: return "  Datei nicht gefunden";
    case 3: return "  Pfad nicht gefunden";
    case 4: return "  Zu viele Dateien offen";
    case 5: return "  Zugriff verweigert";
    default: return "";
  }
}

// File names in the engine's failures are host paths; the screen shows them
// as the program names files.
std::string shown_file_name(const std::string& name) {
  if (name.empty() || name.front() != '/') return name;
  const std::string dos = platform::dos_name_of(name);
  // Below no mapped drive the host path comes back as it stands (UTF-8).
  return dos.front() == '/' ? cp437::from_utf8(dos) : dos;
}

}  // namespace

// ---------------------------------------------------------- current routine

RoutineScope::RoutineScope(const char* name, int line)
    : depth_(routines().size()), unwinding_at_start_(std::uncaught_exceptions()) {
  g_failure_site.set = false;
  routines().push_back({name, line});
}

RoutineScope::~RoutineScope() {
  // Scopes end in reverse order; a reset in between (tests) may have
  // emptied the stack already.
  if (routines().size() <= depth_) return;
  if (std::uncaught_exceptions() > unwinding_at_start_) {
    if (!g_failure_site.set) g_failure_site = {true, routines()[depth_]};
  } else {
    g_failure_site.set = false;
  }
  routines().resize(depth_);
}

void RoutineScope::at(int line) {
  g_failure_site.set = false;
  if (routines().size() > depth_) routines()[depth_].line = line;
}

std::string current_routine() {
  if (g_failure_site.set) return g_failure_site.where.name;
  return routines().empty() ? "<startup>" : routines().back().name;
}
int current_line() {
  if (g_failure_site.set) return g_failure_site.where.line;
  return routines().empty() ? 0 : routines().back().line;
}
void reset_routines() {
  routines().clear();
  g_failure_site.set = false;
  g_in_error_screen = false;
  g_damaged_index.clear();
}

// ---------------------------------------------------------- screen and log

void O5ERRSYS() {
  ui::set_console_echo(true);
  ui::set_text_mirror(false);
  ui::cursor_on(true);
  ui::set_color("w/n");
  ui::clear_screen();
  ui::set_color("n/w");
  ui::clear_region(0, 0, 17, 79);
  ui::double_box(0, 0, 10, 79);
  for (int r = 0; r < 9; ++r) {
    const std::string drawing = lit(kFace[r].drawing);
    ui::write_at(1 + r, 2, drawing);
    if (*kFace[r].text) ui::write_at(1 + r, 2 + static_cast<int>(drawing.size()), lit(kFace[r].text));
  }
  ui::set_cursor(11, 0);
  ui::con_newline();
  ui::con_write("Version      : ");
  ui::con_write(" ");
  ui::con_write("ORVEX 5 ");
  ui::con_write(" ");
  ui::con_write(program_date());
}

void O5LOG(const std::string& text) {
  store::WorkAreas& w = db();
  const int previous = w.selected();
  w.select(8);
  w.set_shared_open(true);
  const std::string dir = net_dir();
  const std::string path = dir + (!dir.empty() && dir.back() == '/' ? "log/" : "log\\") + "orvex5.log";
  try {
    if (w.dbuse(path) == 1) {
      store::Area& log = w.current();
      // The whole entry is appended in one go: the engine takes the record
      // number from the header and writes the record and the new count
      // under one lock, so workstations starting at the same moment never
      // write into one slot or count each other's entries away.
      std::string record = log.table().blank_record();
      auto put = [&](const char* name, const std::string& value) {
        const int i = log.layout().find(name);
        if (i < 0) return;
        const store::Field& f = log.field(i);
        const std::string stored =
            f.type == 'N' ? store::format_number_or_stars(std::atof(value.c_str()), f.width, f.decimals)
                          : value.substr(0, static_cast<std::size_t>(f.width));
        record.replace(static_cast<std::size_t>(f.offset), stored.size(), stored);
      };
      put("USERID", platform::login_name());
      put("DATUM", date_text() + " " + time_text());
      put("STATID", std::to_string(platform::station_number()));
      put("LIZ", text);
      log.append(record);
      log.unlock();
    }
  } catch (const store::StoreError&) {
    // A log that is locked, damaged or unreachable is no reason to bother
    // the user: the entry is simply lost.
  } catch (const platform::FileError&) {
  }
  try {
    w.current().close();
  } catch (const store::StoreError&) {
  }
  w.set_shared_open(false);
  w.select(previous);
}

// ---------------------------------------------------------- the five routines

void EXPR_ERROR(const std::string& routine, int line, const std::string& description,
                const std::string& model, const std::string& op1, const std::string& op2,
                const std::string& op3) {
  ErrorScreenGuard guard;
  O5ERRSYS();
  O5LOG(routine + description + model);
  common_lines(routine, line, description);
  detail_line("               ", model + " " + op1 + " " + op2 + " " + op3);
  wait_and_end();
}

void UNDEF_ERROR(const std::string& routine, int line, const std::string& description,
                 const std::string& model, const std::string& name) {
  ErrorScreenGuard guard;
  O5ERRSYS();
  O5LOG(routine + description + model);
  common_lines(routine, line, description);
  detail_line("               ", model + " " + name);
  wait_and_end();
}

void MISC_ERROR(const std::string& routine, int line, const std::string& description,
                const std::string& model) {
  ErrorScreenGuard guard;
  O5ERRSYS();
  O5LOG(routine + description + model);
  common_lines(routine, line, description);
  detail_line("               ", model);
  wait_and_end();
}

bool OPEN_ERROR(const std::string& routine, int line, const std::string& description,
                const std::string& model, const std::string& file_name, int dos_code,
                bool shared_refusal) {
  if (shared_refusal && model == "USE") return false;
  ErrorScreenGuard guard;
  O5ERRSYS();
  O5LOG(routine + description + model);
  common_lines(routine, line, description);
  detail_line("               ", model + " " + shown_file_name(file_name));
  ui::con_newline();
  ui::con_write("                DOS-Fehler ");
  ui::con_write(" ");
  ui::con_write(ui::format_integer(dos_code, 4));
  ui::con_write(dos_error_text(dos_code));
  wait_and_end();
}

void DB_ERROR(const std::string& routine, int line, const std::string& description) {
  ErrorScreenGuard guard;
  O5ERRSYS();
  O5LOG(routine + description);
  common_lines(routine, line, description);
  if (!description.empty() && (description[0] == 'I' || description[0] == 'i')) {
    ui::con_newline();
    ui::con_write(lit("Index-Datei beschädigt, Reparatur wird versucht..."));
    try {
      repair_indexes();
      g_damaged_index.clear();
    } catch (const store::StoreError&) {
      // A table that is not ours alone cannot be repaired now; the next
      // opening of the file set builds its indexes anew anyway.
    } catch (const platform::FileError&) {
    }
    throw ProgramExit{kErrorExit};
  }
  wait_and_end();
}

// ---------------------------------------------------------- routing

void route_failure(std::exception_ptr failure) {
  const std::string routine = current_routine();
  const int line = current_line();
  g_failure_site.set = false;
  try {
    std::rethrow_exception(failure);
  } catch (const ProgramExit&) {
    throw;
  } catch (const store::OpenError& e) {
    OPEN_ERROR(routine, line, e.description(), e.operation(), e.file_name(), e.dos_code());
    // A shared refusal never arrives here: the engine hands it back to the
    // caller as the result of the open.
    throw ProgramExit{kErrorExit};
  } catch (const store::KeyExprError& e) {
    const auto& ops = e.operands();
    auto op = [&](std::size_t i) { return i < ops.size() ? ops[i] : std::string(); };
    // Key expressions are the only stored expressions the engine evaluates.
    const std::string description = e.description() + " (in index key)";
    switch (e.kind()) {
      case store::KeyExprError::Kind::kExpr:
        EXPR_ERROR(routine, line, description, e.model(), op(0), op(1), op(2));
      case store::KeyExprError::Kind::kUndef:
        UNDEF_ERROR(routine, line, description, e.model().empty() ? "_1" : e.model(), op(0));
      case store::KeyExprError::Kind::kMisc:
        MISC_ERROR(routine, line, description, e.model());
    }
    MISC_ERROR(routine, line, description, e.model());
  } catch (const ExpressionFailure& e) {
    const auto& ops = e.operands();
    if (ops.empty()) MISC_ERROR(routine, line, e.description(), e.model());
    auto op = [&](std::size_t i) { return i < ops.size() ? ops[i] : std::string(); };
    EXPR_ERROR(routine, line, e.description(), e.model(), op(0), op(1), op(2));
  } catch (const store::UnknownField& e) {
    UNDEF_ERROR(routine, line, e.description(), "_1", e.detail());
  } catch (const store::IndexCorrupted& e) {
    g_damaged_index = e.index_path();
    DB_ERROR(routine, line, e.description());
  } catch (const store::StoreError& e) {
    DB_ERROR(routine, line, e.description());
  } catch (const platform::FileError& e) {
    OPEN_ERROR(routine, line, "open error", e.operation(), e.path(), e.dos_code());
    throw ProgramExit{kErrorExit};
  } catch (const std::bad_alloc&) {
    // No screen can be drawn reliably without memory.
    throw ProgramExit{kErrorExit};
  } catch (const std::exception& e) {
    // Texts of the standard library come in UTF-8; the screen shows code
    // page 437.
    MISC_ERROR(routine, line, cp437::from_utf8(e.what()), "");
  }
  // Anything else (the key-script end of the test and script front ends)
  // is not a failure of the program and went through by the rethrow above.
  throw ProgramExit{kErrorExit};
}

}  // namespace orvex::frame
