#pragma once
// The settings record: one process-wide record created at start by S5INI and
// read and written by every screen (colours, paths, the open file set), and
// the program's work areas.
#include <array>
#include <string>

namespace orvex::store {
class WorkAreas;
}

namespace orvex::frame {

struct Settings {
  // Colour strings.
  std::string FARB_FELD;
  std::string FARB_N;
  std::string FHELL1;
  std::string FHELL2;
  std::string FTITEL;
  std::string FARB_SCHAT;
  std::string FARB_B2_DU;
  std::string FARB_ABK;
  std::string FARB_ARTKA;
  std::string FARB_AUFKA;
  std::string FARB_WARN;
  std::string FWARN1;
  std::string FWARN2;

  // Paths and files (DOS spelling, code page 437).
  std::string O5TEMPDIR = "C:\\TEMP";
  std::string OVXPFADSYS;
  std::string OVXPFADDAT;
  std::string OVXPFADART;
  std::string INIPFAD;
  std::string CRLF = "\r\n";
  std::string AUFNLIDB;
  std::string AUFNLI;
  std::string EXTARTLIST;

  // Layer descriptions, index 0..9 = internal letters A..J.
  std::array<std::string, 10> SCHIBEZ;

  bool O5INIT = false;
};

Settings& settings();

// Creates and fills the settings record and makes the program-wide switches
// of the table engine and the form services.
void S5INI();

// The program's work areas (areas 1-9 of the file set, Part of every screen).
store::WorkAreas& db();

// The program directory in DOS spelling with a trailing backslash: the
// directory of the executable, unless a test has set another one.
std::string program_dir();
void set_program_dir(const std::string& dos_dir);

// The fixed network location of the installation (DOS spelling, trailing
// backslash): the directory named by ORVEX_NETDIR, by default the program
// directory.  The usage log lies in its subdirectory "log".
std::string net_dir();

// Back to the state before S5INI, for tests that run the program in-process
// several times: settings cleared, all tables closed.
void reset_program_state();

}  // namespace orvex::frame
