#include "frame/settings.h"

#include <cstdlib>
#include <memory>

#include "frame/error_screens.h"
#include "platform/drives.h"
#include "platform/host_info.h"
#include "store/work_areas.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/ui_settings.h"

namespace orvex::frame {

namespace {
Settings g_settings;
std::unique_ptr<store::WorkAreas> g_db;
std::string g_program_dir;
}  // namespace

Settings& settings() { return g_settings; }

store::WorkAreas& db() {
  if (!g_db) g_db = std::make_unique<store::WorkAreas>();
  return *g_db;
}

void S5INI() {
  Settings& s = g_settings;
  s.FARB_FELD = "gr+/gr";
  s.FARB_N = "w/b," + s.FARB_FELD;
  s.FHELL1 = "w+/b";
  s.FHELL2 = "gr+/b";
  s.FTITEL = "bg/b";
  s.FARB_SCHAT = "n+/n";
  s.FARB_B2_DU = "n/b";
  s.FARB_ABK = "gr+/gr,w+/gr";
  s.FARB_ARTKA = "n/w,gr+/gr";
  s.FARB_AUFKA = "n/w," + s.FARB_FELD;
  s.FARB_WARN = "gr+/r";
  s.FWARN1 = "gr+/r,w+/n";
  s.FWARN2 = "w+/r,gr+/n";
  s.CRLF = "\r\n";

  auto& dc = ui::dialog_colors();
  dc.FARB_SCHAT = s.FARB_SCHAT;
  dc.FTITEL = s.FTITEL;
  dc.FHELL2 = s.FHELL2;

  // Program-wide switches.
  store::WorkAreas& w = db();
  w.set_deleted_hidden(true);   // deleted records invisible everywhere
  w.set_soft_seek(true);        // a failed search rests on the next key
  w.set_shared_open(false);     // exclusive use unless an operation says otherwise
  auto& us = ui::ui_settings();
  us.confirm = true;            // typing past a field's end does not leave it
  us.exit_at_edges = true;      // Up in the first / Down in the last field ends input
  ui::set_menu_wrap(true);      // light-bar menus wrap around
  s.O5INIT = true;
}

std::string program_dir() {
  if (g_program_dir.empty()) g_program_dir = platform::program_dir();
  return g_program_dir;
}

void set_program_dir(const std::string& dos_dir) {
  g_program_dir = dos_dir;
  if (!g_program_dir.empty() && g_program_dir.back() != '\\' && g_program_dir.back() != '/')
    g_program_dir += g_program_dir.find('/') == 0 ? "/" : "\\";
}

std::string net_dir() {
  const char* env = std::getenv("ORVEX_NETDIR");
  if (env && *env) {
    std::string d = env;
    if (d.back() != '/' && d.back() != '\\') d += d.front() == '/' ? "/" : "\\";
    return d;
  }
  return program_dir();
}

void reset_program_state() {
  if (g_db) g_db->close_all();
  g_db.reset();
  g_settings = Settings{};
  reset_routines();
}

}  // namespace orvex::frame
