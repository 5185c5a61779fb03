/*
 * Implements the output-file dialog, its check and the file writing. OUTFILE lets the user edit a
 * path and a name on a form, then passes both to OUTFILTEST. OUTFILTEST rejects Esc, empty or
 * invalid names, and asks before overwriting an existing file. It creates or empties the file
 * through write_output_file, whose DOS error code picks the message shown.
 */
#include "frame/output_file.h"

#include "frame/error_screens.h"
#include "frame/settings.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/file_ops.h"
#include "platform/file_seam.h"
#include "platform/text.h"
#include "ui/dialogs.h"
#include "ui/form_input.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/screen_services.h"
#include "ui/ui_settings.h"

namespace orvex::frame {

using cp437::lit;

namespace {

constexpr int kPathWidth = 60;

// A warning panel over rows top..bottom, columns 20-60, with each text at its row and column 22
// and OK at ok_row. The colour goes back to FARB_N so the caller's next output is not drawn in
// warning colours.
void message(int top, int bottom, const std::vector<std::pair<int, std::string>>& texts, int ok_row) {
  ui::panel(settings().FWARN1, top, 20, bottom, 60);
  for (const auto& [row, text] : texts) ui::write_at(row, 22, text);
  ui::OK(ok_row, 35);
  ui::set_color(settings().FARB_N);
}

}  // namespace

std::string default_output_path() {
  std::string p(1, platform::current_drive());
  p += ':';
  p += platform::dir_name();
  return text::pad(p, kPathWidth);
}

std::string output_file_name(const std::string& name, const std::string& path) {
  std::string full = text::trim(path);
  // Example: "C:\DATA" and "A.TXT" give "C:\DATA\A.TXT", but "C:" gives "C:A.TXT". An empty path
  // leaves the bare name.
  if (!full.empty() && full.back() != ':' && full.back() != '\\' && full.back() != '/') full += '\\';
  return full + text::trim(name);
}

bool OUTFILTEST(int, int, const std::string& name, const std::string& path) {
  frame::RoutineScope routine("OUTFILTEST", __LINE__);
  const std::string trimmed = text::trim(name);
  // The last key is the one that ended the form, so Esc there cancels before any check or message.
  if (ui::keyboard().last_key() == ui::key::kEsc || trimmed.empty()) return false;
  const std::string full = output_file_name(name, path);

  if (!platform::valid_dos_file_name(trimmed)) {
    message(9, 14, {{10, lit("Ungültiger Dateiname: '") + text::trim_right(name) + "'"}}, 11);
    return false;
  }

  if (platform::file_exists(full)) {
    int err = 0;
    {
      ui::ScreenKeeper keep;
      ui::panel(settings().FWARN1, 9, 20, 16, 62);
      ui::write_at(10, 22, "Datei '" + trimmed + "' existiert bereits!");
      ui::write_at(11, 22, lit("Bestehende Datei überschreiben?"));
      const bool yes = ui::JANEIN(12, 35, 1);
      // The question panel is removed before an error message can appear.
      keep.restore();
      if (!yes) return false;
      // Empty bytes leave the existing file emptied rather than deleted.
      err = write_output_file(full, {});
    }
    if (err != 0) {
      const std::string reason = err == platform::kDosAccessDenied
                                     ? lit("Datei von anderem Programm geöffnet!")
                                     : "DOS-Fehler " + std::to_string(err);
      message(9, 17, {{10, "Datei kann nicht erstellt werden!"}, {11, full}, {13, reason}}, 14);
      return false;
    }
    return true;
  }

  // Only a new file gets the two end-of-file bytes.
  if (write_output_file(full, "\x1a\x1a") != 0) {
    message(9, 15, {{10, "Datei kann nicht erstellt werden!"}, {11, full}}, 12);
    return false;
  }
  return true;
}

bool OUTFILE(int r, int c, std::string& name, std::string& path, ui::Form& form) {
  frame::RoutineScope routine("OUTFILE", __LINE__);
  ui::UiSettings& us = ui::ui_settings();
  const bool edges = us.exit_at_edges;
  us.exit_at_edges = true;
  if (text::trim(path).empty()) path = default_output_path();
  // Padding makes the field show all 60 columns; a longer path is left as it is.
  if (path.size() < kPathWidth) path = text::pad(path, kPathWidth);
  ui::write_at(r, c, "     Pfad:");
  form.add_after(path, "@K " + std::string(kPathWidth, 'X'));
  ui::write_at(r + 1, c, "Dateiname:");
  // The caller fixes the name field's width through the length of the `name` it passes.
  form.add_after(name, std::string(name.size(), 'X'));
  form.read();
  us.exit_at_edges = edges;
  return OUTFILTEST(r, c, name, path);
}

bool OUTFILE(int r, int c, std::string& name, std::string& path) {
  ui::Form form;
  return OUTFILE(r, c, name, path, form);
}

int write_output_file(const std::string& dos_name, std::string_view bytes) {
  try {
    platform::AppendStream out(platform::resolve_for_create(dos_name));
    out.write(bytes);
    out.close();
  } catch (const platform::FileError& e) {
    // The errno is mapped to a DOS code so callers can compare it with kDosAccessDenied.
    return platform::dos_error_from_errno(e.err());
  }
  return 0;
}

}  // namespace orvex::frame
