// orvex: entry point.  Picks the front end (a real terminal, or a key script
// with --keys), installs it, runs the program and turns every way it ends
// into the process exit code, giving the terminal back on the way out.
//
//   orvex
//   orvex --keys FILE [--dump FILE] [--dump-dir DIR] [--dump-attrs]
//   orvex --help | --version | export ...   (the command-line mode, cli/)
//
// Exit codes besides the program's own: 2 bad options or key script, 3 the
// key script ran out while the program waited for a key.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/program_entry.h"
#include "cli/command_line.h"
#include "platform/file_seam.h"
#include "terminal/terminal_frontend.h"
#include "ui/frontend.h"
#include "ui/key_script.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitScriptEnded = 3;

struct Options {
  std::optional<std::string> keys;
  std::optional<std::string> dump;
  std::optional<std::string> dump_dir;
  bool dump_attrs = false;
  std::vector<char*> program_args;  // argv[0] and everything not ours
};

struct UsageError {
  std::string message;
};

Options parse_options(int argc, char** argv) {
  Options o;
  o.program_args.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inline_value;
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) throw UsageError{arg + " braucht einen Wert"};
      return argv[++i];
    };
    if (arg == "--keys") {
      o.keys = value();
    } else if (arg == "--dump") {
      o.dump = value();
    } else if (arg == "--dump-dir") {
      o.dump_dir = value();
    } else if (arg == "--dump-attrs") {
      if (inline_value) throw UsageError{"--dump-attrs hat keinen Wert"};
      o.dump_attrs = true;
    } else if (arg.rfind("-", 0) == 0) {
      throw UsageError{"unbekannte Option " + arg + " (orvex --help)"};
    } else {
      throw UsageError{"unbekannter Befehl " + arg + " (orvex --help)"};
    }
  }
  if (!o.keys && (o.dump || o.dump_dir || o.dump_attrs))
    throw UsageError{"--dump, --dump-dir und --dump-attrs gelten nur mit --keys"};
  o.program_args.push_back(nullptr);
  return o;
}

// Writing a dump fails only on a bad path or a full disk; the run is then
// worthless as a test, so it ends at once instead of carrying on half-recorded.
void write_dump_file(const std::filesystem::path& path, const orvex::ui::VirtualScreen& screen, bool attrs) {
  try {
    orvex::platform::AppendStream out(path.string());
    out.write(screen.dump(attrs));
    out.close();
  } catch (const orvex::platform::FileError&) {
    std::fprintf(stderr, "orvex: Bildschirmabzug %s kann nicht geschrieben werden\n", path.string().c_str());
    std::fflush(nullptr);
    std::_Exit(kExitUsage);
  }
}

int run_program(Options& o) {
  try {
    orvex::program_entry(static_cast<int>(o.program_args.size() - 1), o.program_args.data());
  } catch (const orvex::ProgramExit& e) {
    return e.code;
  }
  return 0;
}

int run_key_script(Options& o) {
  std::ifstream in(*o.keys, std::ios::binary);
  if (!in) throw UsageError{"Tastenskript " + *o.keys + " kann nicht gelesen werden"};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<orvex::ui::ScriptStep> steps;
  try {
    steps = orvex::ui::parse_key_script(text);
  } catch (const orvex::ui::KeyScriptError& e) {
    throw UsageError{*o.keys + ": " + e.what()};
  }

  const std::filesystem::path dump_dir = o.dump_dir ? *o.dump_dir : ".";
  if (o.dump_dir) {
    std::error_code ec;
    std::filesystem::create_directories(dump_dir, ec);
    if (!std::filesystem::is_directory(dump_dir))
      throw UsageError{"Verzeichnis " + *o.dump_dir + " kann nicht angelegt werden"};
  }
  const bool attrs = o.dump_attrs;
  const std::optional<std::string> final_dump = o.dump;

  orvex::ui::KeyScriptFrontend frontend(
      std::move(steps),
      [&](const std::string& name, const orvex::ui::VirtualScreen& s) { write_dump_file(dump_dir / name, s, attrs); },
      // The script has run out while the program waits: record the screen and
      // end right here.  Leaving through the process exit rather than an
      // exception makes sure no handler of the program gets to draw, write
      // files or wait again.
      [&](const orvex::ui::VirtualScreen& s) {
        if (final_dump) write_dump_file(*final_dump, s, attrs);
        std::fflush(nullptr);
        std::_Exit(kExitScriptEnded);
      });
  orvex::ui::set_frontend(&frontend);
  int code;
  try {
    code = run_program(o);
  } catch (const orvex::ui::NoMoreKeys&) {
    code = kExitScriptEnded;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex: %s\n", e.what());
    code = 1;
  }
  orvex::ui::set_frontend(nullptr);
  // The program ended by itself: the final dump shows its last screen.
  if (final_dump) write_dump_file(*final_dump, orvex::ui::screen(), attrs);
  return code;
}

int run_terminal(Options& o) {
  orvex::terminal::TerminalFrontend frontend;
  try {
    frontend.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex: %s\n", e.what());
    return kExitUsage;
  }
  orvex::ui::set_frontend(&frontend);
  int code;
  try {
    code = run_program(o);
  } catch (const orvex::ui::NoMoreKeys&) {
    frontend.stop();
    std::fprintf(stderr, "orvex: die Tastatureingabe ist beendet\n");
    code = 1;
  } catch (const std::exception& e) {
    // Give the terminal back before the message, or it would vanish with the
    // alternate screen.
    frontend.stop();
    std::fprintf(stderr, "orvex: %s\n", e.what());
    code = 1;
  }
  orvex::ui::set_frontend(nullptr);
  frontend.stop();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // The command-line mode runs without any front end.
  if (const std::optional<int> code =
          orvex::cli::run_command_line(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
    return *code;
  try {
    Options o = parse_options(argc, argv);
    return o.keys ? run_key_script(o) : run_terminal(o);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orvex: %s\n", e.message.c_str());
    return kExitUsage;
  }
}
