/*
 * Fills the export menu's format slots with the screen functions of the format modules, and
 * provides the screen steps those screens share: the boxed output-file dialog, writing a text
 * export with its console echo, and a warning panel.
 */
#include "export/format_screens.h"

#include "export/export_menu.h"
#include "export/mulva.h"
#include "export/predecessor_table.h"
#include "export/syntax.h"
#include "export/tab_espresso.h"
#include "export/text_lists.h"
#include "export/vegi.h"

#include "frame/output_file.h"
#include "export/text_export.h"
#include "frame/settings.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"

namespace orvex::exports {

ExportFormats format_screens() {
  ExportFormats f;
  f.releve_list_text = EXPASCII;
  f.species_list = EXPARTLIST;
  f.releve_titles = EXPTITEL;
  f.tab_espresso = EXPPEPPTAB;
  f.predecessor = EXPORVEX4;
  f.syntax = EXPSYNTAX;
  f.mulva = EXPMULVA5;
  f.vegi = EXPVEGI;
  return f;
}

std::string export_file_name(const std::string& name, const std::string& path) {
  return frame::output_file_name(name, path);
}

bool ask_output_file(std::string_view heading, const std::string& proposed, std::string& file, bool clear) {
  frame::Settings& s = frame::settings();
  ui::set_color(s.FARB_N);
  if (clear) ui::clear_screen();
  ui::BUTTON3(4, 1, 23, 78, 1);
  ui::write_at(6, 3, heading);
  std::string name = proposed;
  std::string path;
  // When the dialog is left without a file, false returns and `file` keeps its previous value.
  if (!frame::OUTFILE(15, 3, name, path)) return false;
  file = export_file_name(name, path);
  return true;
}

void write_echoed(const std::string& file, std::string_view content) {
  ui::set_color(frame::settings().FARB_N);
  ui::clear_screen();
  // The cursor goes to the top-left so the echo starts on the cleared screen's first row.
  ui::set_cursor(0, 0);
  write_text_export(file, content);
  echo_text(content);
}

void message_box(const std::vector<std::string>& lines) {
  frame::Settings& s = frame::settings();
  // The keeper saves the screen before the panel is drawn, so restoring it after OK puts back what
  // the panel covered.
  ui::ScreenKeeper keep;
  const int n = static_cast<int>(lines.size());
  // The panel's bottom row grows with the line count: two lines occupy rows 10 and 11, OK sits on
  // row 12, and the panel reaches row 15.
  ui::panel(s.FWARN1, 9, 20, 13 + n, 62);
  for (int i = 0; i < n; ++i) ui::write_at(10 + i, 22, lines[static_cast<size_t>(i)]);
  ui::OK(10 + n, 35);
  keep.restore();
  ui::set_color(s.FARB_N);
}

}  // namespace orvex::exports
