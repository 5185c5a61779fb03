/*
 * Runs the whole program in-process against a temporary tree per test. SetUp builds the tree, maps
 * drives and lays out the program files; reset_state clears program, screen, keyboard and driver
 * state; run_script_in resets, installs a fresh ScriptDriver and calls program_entry under it,
 * turning ProgramExit and exhausted keys into exit codes. The file-set, drive and path helpers all
 * use the root, program and work directories fixed in SetUp.
 */
#include "support/program_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fileset/fileset.h"
#include "templates/templates.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "app/program_entry.h"
#include "support/installation.h"
#include "ui/console.h"
#include "ui/hot_keys.h"
#include "ui/menu.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"

namespace fs = std::filesystem;

namespace orvex::testsupport {

std::string ProgramFixture::data_dir() { return shipped_data_dir(); }

void ProgramFixture::SetUp() {
  tree_ = std::make_unique<TempDir>("program");
  root_ = tree_->path();
  program_dir_ = root_ + "/bin";
  work_dir_ = root_ + "/work";
  fs::create_directories(program_dir_);
  fs::create_directories(work_dir_);
  // Unset so a value from the test's environment cannot move the network location away from the
  // program directory.
  unsetenv("ORVEX_NETDIR");
  // Cleared so a mapping set by restart_drives in a previous test does not carry over.
  drive_mapping_.clear();
  platform::init_drives(drive_mapping_, work_dir_);
  put_program_files(program_dir_, data_dir());
  // Also sets the program directory in DOS spelling, which needs the drive table just mapped.
  reset_state();
  app::install_list_actions();
}

void ProgramFixture::TearDown() {
  // The driver goes first; its destructor puts the previous front end back before the UI is reset.
  driver_.reset();
  frame::reset_program_state();
  ui::text_file_close();
  ui::hot_keys().clear();
  ui::hot_keys().set_help({});
  ui::reset_screen_services();
  reset_ui();
  platform::reset_drives();
  // The tree goes last, after the program state and the open text file are reset.
  tree_.reset();
}

void ProgramFixture::open_file_set(const std::string& name) {
  reset_state();
  frame::S5INI();
  // The temporary directory must exist before the settings name it; S5INI has already read the
  // INI, so this overrides its work path.
  std::filesystem::create_directories(temp_dir());
  frame::settings().O5TEMPDIR = dos(temp_dir());
  ScriptDriver driver("");
  // An empty script makes any wait for a key end the run, so ASSERT_TRUE fails instead of the test
  // blocking.
  ASSERT_TRUE(driver.run([&name] { ASSERT_EQ(fileset::DATEILADEN(name), name); }));
  frame::settings().AUFNLIDB = name;
  frame::settings().AUFNLI = name;
}

void ProgramFixture::make_file_set(const std::string& name, std::string_view tables, const std::string& dir) {
  frame::reset_program_state();
  copy_templates(name, tables, dir);
}

void ProgramFixture::copy_templates(const std::string& name, std::string_view tables, const std::string& dir) {
  // Empty dir means the work directory.
  const std::string into = dir.empty() ? work_dir_ : dir;
  for (char letter : tables)
    fs::copy_file(program_dir_ + "/" + fileset::template_name(letter),
                  into + "/" + name + ".O5" + std::string(1, letter), fs::copy_options::overwrite_existing);
}

void ProgramFixture::reset_state(const std::string& start_dir) {
  driver_.reset();
  frame::reset_program_state();
  ui::text_file_close();
  ui::hot_keys().clear();
  ui::hot_keys().set_help({});
  ui::ui_settings() = ui::UiSettings{};
  ui::set_menu_wrap(false);
  ui::reset_screen_services();
  reset_ui();
  platform::init_drives(drive_mapping_, start_dir.empty() ? work_dir_ : start_dir);
  // Set after the drives, since dos() spells paths under the current drive table.
  frame::set_program_dir(dos(program_dir_));
}

void ProgramFixture::restart_drives(std::string_view mapping, const std::string& start_dir) {
  drive_mapping_ = std::string(mapping);
  platform::init_drives(drive_mapping_, start_dir.empty() ? work_dir_ : start_dir);
  frame::set_program_dir(dos(program_dir_));
}

int ProgramFixture::run_script(std::string_view keys) { return run_script_in(work_dir_, keys); }

int ProgramFixture::run_script_in(const std::string& start_dir, std::string_view keys) {
  reset_state(start_dir);
  driver_ = std::make_unique<ScriptDriver>(keys);
  int code = 0;
  // Static because program_entry takes a non-const char**; argc 1 covers only arg0.
  static char arg0[] = "orvex";
  static char* argv[] = {arg0, nullptr};
  try {
    // Keys running out gives kScriptEnded (3), ProgramExit its code, a normal return 0.
    if (!driver_->run([] { program_entry(1, argv); })) code = kScriptEnded;
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  return code;
}

std::string ProgramFixture::dos(const std::string& host_path) { return platform::dos_name_of(host_path); }

bool ProgramFixture::exists(const std::string& host_path) {
  std::error_code ec;
  return fs::exists(host_path, ec);
}

std::vector<std::string> ProgramFixture::files_in(const std::string& host_dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload makes a missing directory give an empty list instead of throwing.
  for (const auto& e : fs::directory_iterator(host_dir, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ProgramFixture::write_demo_workspace(const std::string& host_dir) {
  fs::create_directories(host_dir);
  fileset::write_demo(host_dir, data_dir());
}

}  // namespace orvex::testsupport
