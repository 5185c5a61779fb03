/*
 * Turns the words after "export" into an ExportRequest. One pass reads the options, checking each
 * at once for its own syntax and range and recording its Option bit. The positional words then
 * give the format and the file set, and only after that is each recorded option tested against the
 * format's bits, because the format may be named after its options. Text bound for the file set's
 * code page goes through to_cp437. Every problem throws Failure with kExitUsage through usage().
 */
#include "cli/export_request.h"

#include <cmath>
#include <cstdlib>

#include "cli/cli_failure.h"
#include "platform/cp437.h"

namespace orvex::cli {

namespace {

// Formats carrying kRawRows build the raw table, so they take the row options (--order,
// --exclude-ge/-le, --exclude).
constexpr unsigned kRawRows = kOptRows;

[[noreturn]] void usage(const std::string& message) { throw Failure{kExitUsage, message}; }

// Always returns at least one piece: "" gives one empty piece, "a,,b" gives "a", "", "b", and a
// trailing separator gives an empty last piece.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// "key=value,key=value" with keys from the cover codes r, +, 1, 2, 2m, 2a,
// 2b, 3, 4, 5.
template <typename Set>
void cover_pairs(const std::string& option, const std::string& value, Set set) {
  if (value.empty()) usage(option + " braucht Paare wie r=1,+=2");
  for (const std::string& pair : split(value, ',')) {
    const size_t eq = pair.find('=');
    // An empty piece (as from "r=1,") or one starting with '=' is rejected here; an empty value
    // after '=' is left to `set` to judge.
    if (eq == std::string::npos || eq == 0) usage(option + ": '" + pair + "' ist kein Paar Code=Wert");
    const std::string key = pair.substr(0, eq);
    static const char* const kKeys[] = {"r", "+", "1", "2", "2m", "2a", "2b", "3", "4", "5"};
    bool known = false;
    // Whole strings are compared, so "2m" never matches "2". A key named twice is accepted, and
    // the later call to `set` wins.
    for (const char* k : kKeys) known = known || key == k;
    if (!known) usage(option + ": unbekannter Deckungscode '" + key + "' (r, +, 1, 2, 2m, 2a, 2b, 3, 4, 5)");
    set(key, pair.substr(eq + 1));
  }
}

long whole_number(const std::string& option, const std::string& value, long max) {
  // Only plain digits, no sign or spaces, and at most five of them, so atol cannot overflow. The
  // five-digit limit is what caps the value at 99999; `max` only shapes the message.
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos)
    usage(option + " braucht eine ganze Zahl von 0 bis " + std::to_string(max) + ", nicht '" + value + "'");
  return std::atol(value.c_str());
}

// A number of the Cornell form's fields: 0 to 99.99, at most two decimals.
double transform_value(const std::string& key, const std::string& text) {
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
  // Either part may be empty but not both: "5", "5." and ".5" pass, "." and "123" fail, as does
  // "1.234".
  const bool ok = !text.empty() && whole.size() <= 2 && frac.size() <= 2 && (!whole.empty() || !frac.empty()) &&
                  whole.find_first_not_of("0123456789") == std::string::npos &&
                  frac.find_first_not_of("0123456789") == std::string::npos;
  if (!ok) usage("--cover: Wert '" + text + "' für " + key + " ist keine Zahl von 0 bis 99.99 mit höchstens zwei Dezimalen");
  // Rounding to hundredths puts the result on the double nearest the two-decimal value: "12.34"
  // parses to about 12.3399999, times 100 rounds to 1234, and /100 gives the double nearest 12.34.
  return std::round(std::strtod(text.c_str(), nullptr) * 100.0) / 100.0;
}

std::string to_cp437(const std::string& option, const std::string& utf8) {
  const std::string out = cp437::from_utf8(utf8);
  // A character the code page lacks comes back as '?'.
  size_t q_in = 0, q_out = 0;
  // '?' counts are compared rather than searched, because a '?' the user typed passes through
  // unchanged: "Art?" gives 1 and 1 and is accepted, while one character outside the code page
  // raises the output count by one and is refused.
  for (char c : utf8) q_in += c == '?';
  for (char c : out) q_out += c == '?';
  if (q_out != q_in) usage(option + ": '" + utf8 + "' enthält Zeichen, die die Datei nicht speichern kann");
  return out;
}

}  // namespace

const std::vector<FormatInfo>& formats() {
  // Built once on first use and kept for the program's life, so the pointers find_format and
  // ExportRequest hold stay valid. `text` is false for syntax and predecessor, for which -o - is
  // refused.
  static const std::vector<FormatInfo> list = {
      {"cornell-twinspan", Format::kCornellTwinspan, true, kRawRows | kOptCover | kOptTitle,
       "Cornell-Format für TWINSPAN (AUFNLIST.CEP)"},
      {"cornell-canoco", Format::kCornellCanoco, true, kRawRows | kOptCover | kOptTitle,
       "Cornell-Format für CANOCO, DECORANA & Co (AUFNLIST.CCF)"},
      {"cornell-vtab", Format::kCornellVtab, true, kRawRows | kOptCover | kOptTitle,
       "VTAB-geeignetes Cornell-Format (VTABIMP.CEP)"},
      {"cornell-header", Format::kCornellHeader, true, kOptTitle | kOptHeaderFields,
       "Kopfdaten im Cornell-Format (KOPFDAT.CCF)"},
      {"table", Format::kTable, true, kRawRows | kOptEmptyCell | kOptTwinspan,
       "Rohtabelle, Tabulatoren getrennt (TABELLE1.TXT)"},
      {"transposed", Format::kTransposed, true, kRawRows | kOptEmptyCell,
       "transponierte Rohtabelle (TRANSTAB.TXT)"},
      {"syntax", Format::kSyntax, false, kRawRows | kOptSyntaxDigits,
       "SYN-TAX 5.0: OUT.SYN, OUT.LBZ und OUT.LBS"},
      {"releve-list", Format::kReleveList, true, 0, "Aufnahmenliste als Text (AUFNLIST.TXT)"},
      {"species-list", Format::kSpeciesList, true, kRawRows, "Liste aller vorkommenden Arten (ARTEN.TXT)"},
      {"titles", Format::kTitles, true, 0, "Liste aller Aufnahmen, Überschriften (TITEL.TXT)"},
      {"predecessor", Format::kPredecessor, false, 0, "dBase-Tabelle im Format von ORVEX 4 (AUFNLIST.AUF)"},
      {"tab-espresso", Format::kTabEspresso, true, kRawRows | kOptNames,
       "TAB, ESPRESSO (TABELLE1.TAB, Namendatei TABNAMEN.TXT)"},
      {"mulva", Format::kMulva, true, kRawRows, "MULVA5 Importformat (MULVAIMP)"},
      {"vegi", Format::kVegi, true, kRawRows | kOptVegiDigits | kOptTitle | kOptNames,
       "VEGI, 8-stellig (AUFNLIST.ORI, Namendatei AUFNLIST.NAM)"},
      {"long-csv", Format::kLongCsv, true, kRawRows,
       "eine Zeile je Artzeile, CSV in UTF-8 (für R und Python)"},
      {"header-csv", Format::kHeaderCsv, true, 0, "eine Zeile je Aufnahme mit Kopfdaten, CSV in UTF-8"},
  };
  return list;
}

const FormatInfo* find_format(const std::string& name) {
  // Exact, case-sensitive match on the name; an unknown name gives nullptr.
  for (const FormatInfo& f : formats())
    if (name == f.name) return &f;
  return nullptr;
}

ExportRequest parse_export_args(const std::vector<std::string>& args) {
  ExportRequest req;
  std::vector<std::string> positional;
  // Options seen, for the check against the format.
  std::vector<std::pair<std::string, unsigned>> used;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Words not starting with '-', and a lone "-", are positional. A word that starts with '-' can
    // still be a value, because value() takes the next word before this test sees it, as in "-o
    // -".
    if (arg.size() < 2 || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    // "--" ends option parsing: every later word is positional, even one starting with '-'.
    if (arg == "--") {
      for (++i; i < args.size(); ++i) positional.push_back(args[i]);
      break;
    }
    std::optional<std::string> inline_value;
    // Only long options take "=value"; "-o=x" keeps its whole spelling and fails below as an
    // unknown option.
    if (arg.rfind("--", 0) == 0) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Prefers the inline value; otherwise takes the next word by advancing i, so the loop will not
    // see that word again.
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) usage(arg + " braucht einen Wert");
      return args[++i];
    };
    auto flag = [&] {
      // Any inline value is refused, even an empty one as in "--no-names=".
      if (inline_value) usage(arg + " hat keinen Wert");
    };
    if (arg == "-o" || arg == "--output") {
      req.output = value();
      // Catches both "-o ''" and "--output=".
      if (req.output.empty()) usage(arg + " braucht einen Dateinamen");
    } else if (arg == "--order") {
      const std::string v = value();
      if (v == "alpha") {
        req.order = exports::RowOrder::kAlphabetical;
      } else if (v == "layer") {
        req.order = exports::RowOrder::kLayerConstancy;
      } else {
        usage("--order kennt alpha und layer, nicht '" + v + "'");
      }
      // `arg` was cut at '=', so the later format check names the option without its value.
      used.emplace_back(arg, kOptRows);
    } else if (arg == "--exclude-ge") {
      // A repeated option overwrites the earlier value; the defaults 99999 and 0 stand when the
      // options are absent.
      req.exclude_ge = whole_number(arg, value(), 99999);
      used.emplace_back(arg, kOptRows);
    } else if (arg == "--exclude-le") {
      req.exclude_le = whole_number(arg, value(), 99999);
      used.emplace_back(arg, kOptRows);
    } else if (arg == "--exclude") {
      std::string v = to_cp437(arg, value());
      NameExclusion e;
      // The layer is split off after conversion, from the last two bytes: "Poa/B" gives name "Poa"
      // and layer 'B'. A two-byte word such as "/B" is too short to split and stays a name.
      if (v.size() >= 3 && v[v.size() - 2] == '/') {
        e.layer = v.back();
        v.resize(v.size() - 2);
      }
      // Catches a name that is empty or all spaces, including one left so by splitting, as " /B"
      // leaves " ".
      if (v.find_first_not_of(' ') == std::string::npos) usage("--exclude braucht einen Artnamen");
      e.name = v;
      req.exclude_names.push_back(e);
      used.emplace_back(arg, kOptRows);
    } else if (arg == "--cover") {
      // Repeated --cover options add up: each starts from the transform built so far (or a default
      // CoverTransform) and changes only the codes it names.
      exports::CoverTransform t = req.cover.value_or(exports::CoverTransform{});
      cover_pairs(arg, value(), [&](const std::string& k, const std::string& v) {
        const double x = transform_value(k, v);
        if (k == "r") t.D_R = x;
        else if (k == "+") t.D_KREUZ = x;
        else if (k == "1") t.D_1 = x;
        else if (k == "2") t.D_2 = x;
        else if (k == "2m") t.D_2M = x;
        else if (k == "2a") t.D_2A = x;
        else if (k == "2b") t.D_2B = x;
        else if (k == "3") t.D_3 = x;
        else if (k == "4") t.D_4 = x;
        else t.D_5 = x;
      });
      req.cover = t;
      used.emplace_back(arg, kOptCover);
    } else if (arg == "--syntax-digits") {
      exports::SyntaxDigits d = req.syntax_digits.value_or(exports::SyntaxDigits{});
      cover_pairs(arg, value(), [&](const std::string& k, const std::string& v) {
        // The value must be exactly one ASCII digit.
        if (v.size() != 1 || v[0] < '0' || v[0] > '9')
          usage("--syntax-digits: Wert '" + v + "' für " + k + " ist keine Ziffer");
        // The code's position in kPrefix picks the digit slot; a code equal to no entry sets
        // nothing.
        for (size_t n = 0; n < exports::SyntaxDigits::kCount; ++n)
          if (exports::SyntaxDigits::kPrefix[n] == k) d.digit[n] = v[0];
      });
      req.syntax_digits = d;
      used.emplace_back(arg, kOptSyntaxDigits);
    } else if (arg == "--vegi-digits") {
      const std::string v = value();
      // Pairs are converted one by one, and the layer letter is upper-cased, so "b=2" is stored as
      // ('B', '2'). An empty value yields one empty pair and is refused. Pairs from repeated
      // options are appended, duplicates included.
      for (const std::string& pair : split(v, ',')) {
        const std::string p = to_cp437(arg, pair);
        if (p.size() != 3 || p[1] != '=' || cp437::upper(p[0]) < 'A' || cp437::upper(p[0]) > 'J')
          usage("--vegi-digits: '" + pair + "' ist kein Paar Schicht=Zeichen (Schicht A bis J)");
        req.vegi_digits.emplace_back(cp437::upper(p[0]), p[2]);
      }
      used.emplace_back(arg, kOptVegiDigits);
    } else if (arg == "--empty-cell") {
      const std::string v = to_cp437(arg, value());
      // Zero or one byte after conversion; an empty value is allowed and stored as an empty
      // string.
      if (v.size() > 1) usage("--empty-cell braucht ein Zeichen (oder nichts), nicht '" + args[i] + "'");
      req.empty_cell = v;
      used.emplace_back(arg, kOptEmptyCell);
    } else if (arg == "--title") {
      req.title = to_cp437(arg, value());
      used.emplace_back(arg, kOptTitle);
    } else if (arg == "--twinspan") {
      // File paths stay host text and are not converted to the code page.
      req.twinspan = value();
      used.emplace_back(arg, kOptTwinspan);
    } else if (arg == "--names") {
      req.names = value();
      used.emplace_back(arg, kOptNames);
    } else if (arg == "--no-names") {
      flag();
      req.no_names = true;
      used.emplace_back(arg, kOptNames);
    } else if (arg == "--header-fields") {
      std::vector<std::string> list;
      const std::string v = to_cp437(arg, value());
      // An empty value gives an empty list, which differs from leaving the option out (nullopt).
      // "A,,B" keeps its empty middle entry.
      if (!v.empty())
        for (const std::string& f : split(v, ',')) list.push_back(f);
      req.header_fields = list;
      used.emplace_back(arg, kOptHeaderFields);
    } else {
      usage("unbekannte Option " + arg + " (orvex --help)");
    }
  }
  // Usage errors come in this order: no words, unknown format, missing file set, an extra word,
  // missing output.
  if (positional.empty()) usage("export braucht ein Format und eine Aufnahmendatei (orvex --help)");
  req.format = find_format(positional[0]);
  if (!req.format) usage("unbekanntes Format '" + positional[0] + "' (orvex --help nennt alle)");
  if (positional.size() < 2) usage("export " + positional[0] + ": die Aufnahmendatei (.O5O) fehlt");
  if (positional.size() > 2) usage("export: überzähliges Argument '" + positional[2] + "'");
  req.fileset = positional[1];
  if (req.output.empty()) usage("export " + positional[0] + ": die Ausgabedatei fehlt (-o DATEI, -o - für die Standardausgabe)");
  // This check waits until the format is known: "--cover r=1 table x.O5O -o y" fails here, because
  // table lacks kOptCover.
  for (const auto& [name, bit] : used)
    if (!(req.format->options & bit)) usage(name + " gilt nicht für das Format " + req.format->name);
  if (req.names && req.no_names) usage("--names und --no-names schließen einander aus");
  if (req.output == "-" && !req.format->text)
    usage("das Format " + std::string(req.format->name) + " kann nicht auf die Standardausgabe geschrieben werden");
  // When the output goes to standard output, a format that takes a names file must be told either
  // where to write that file or to write none.
  if (req.output == "-" && (req.format->options & kOptNames) && !req.names && !req.no_names)
    usage("mit -o - braucht " + std::string(req.format->name) + " --names DATEI oder --no-names");
  if (req.names && *req.names == "-") usage("die Namendatei kann nicht auf die Standardausgabe geschrieben werden");
  return req;
}

std::string usage_text() {
  std::string s =
      "Aufruf:\n"
      "  orvex                        das Programm im Terminal\n"
      "  orvex --keys DATEI [...]     das Programm mit einem Tastenskript\n"
      "  orvex export FORMAT AUFNAHMENDATEI.O5O -o AUSGABE [Optionen]\n"
      "  orvex --help | --version\n"
      "\n"
      "export schreibt einen Export einer Aufnahmendatei ohne Bildschirm, mit den\n"
      "Voreinstellungen der Exportmasken.  Nur nicht exkludierte Aufnahmen werden\n"
      "exportiert; fehlende Artcodes werden vorgeschlagen, auf der\n"
      "Standardfehlerausgabe gemeldet und nicht gespeichert.  Die Ausgabe entsteht\n"
      "unter einem vorläufigen Namen und wird erst am Ende umbenannt; -o - schreibt\n"
      "Textformate auf die Standardausgabe.\n"
      "\n"
      "Formate:\n";
  for (const FormatInfo& f : formats()) {
    std::string name = f.name;
    // Pads or cuts each name to 18 columns, so the summaries line up; the longest name,
    // "cornell-twinspan", has 16.
    name.resize(18, ' ');
    s += "  " + name + f.summary + "\n";
  }
  s +=
      "\n"
      "Optionen:\n"
      "  -o, --output DATEI       Ausgabedatei; - = Standardausgabe (Textformate)\n"
      "  --order alpha|layer      Zeilenfolge der Rohtabelle (Voreinstellung layer:\n"
      "                           nach Schicht und Stetigkeit)\n"
      "  --exclude-ge N           Arten mit Stetigkeit >= N exkludieren\n"
      "  --exclude-le N           Arten mit Stetigkeit <= N exkludieren\n"
      "  --exclude NAME[/S]       die Art NAME exkludieren (nur in Schicht S, dem\n"
      "                           Schichtcode des Benutzers); wiederholbar\n"
      "  --cover r=1,+=2,...      Transformation der Deckungswerte (Cornell);\n"
      "                           Codes r + 1 2 2m 2a 2b 3 4 5, Werte 0 bis 99.99\n"
      "  --syntax-digits r=1,...  Ziffern der SYN-TAX-Transformation\n"
      "  --vegi-digits B=2,...    VEGI-Ziffer je Schicht (gespeicherter Buchstabe A-J)\n"
      "  --empty-cell Z           Zeichen für leere Zellen (table, transposed)\n"
      "  --title TEXT             Titelzeile (Cornell, VEGI)\n"
      "  --twinspan DATEI.TWI     TWINSPAN-Reihenfolge der Arten in die Spalte\n"
      "                           \"Reihenf.\" übernehmen (table)\n"
      "  --names DATEI            Namendatei (tab-espresso, vegi)\n"
      "  --no-names               keine Namendatei\n"
      "  --header-fields A,B,...  exportierte Kopfdaten (cornell-header; Feldname oder\n"
      "                           Exportcode; Voreinstellung: C- und N-Felder unter\n"
      "                           10 Zeichen)\n"
      "\n"
      "Umgebung: ORVEX_CLOCK=JJJJ-MM-TTThh:mm:ss legt Datum und Uhrzeit der Dateien fest.\n"
      "\n"
      "Rückgabewerte: 0 geschrieben, 1 Export nicht möglich, 2 falscher Aufruf,\n"
      "4 Aufnahmendatei von einem anderen Programm benutzt.\n";
  return s;
}

}  // namespace orvex::cli
