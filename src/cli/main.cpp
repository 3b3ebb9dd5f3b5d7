// korvane2-cli [--home DIR] [--yes] [--progress] [--jvlink replay|com] [--clock TIME] COMMAND [ARGUMENTS];
// korvane2-cli COMMAND --help.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#endif

#include "Cli.h"
#include "TerminalPorts.h"
#include "app/LocalClock.h"
#include "app/SimulatedClock.h"
#include "app/Startup.h"
#include "compare/RaceRanking.h"
#include "text/Cp932.h"

namespace {

int Usage(std::ostream& os, int code) {
  os << kv::cli::UsageText();
  return code;
}

// The arguments as UTF-8. On Windows they are read as UTF-16 from the command line: the char
// arguments are in the system's code page, which cannot hold every name of a folder.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  int n = 0;
  if (LPWSTR* w = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      std::string utf8;
      kv::Utf16ToUtf8(std::string_view(reinterpret_cast<const char*>(w[i]), std::wcslen(w[i]) * sizeof(wchar_t)),
                      false, utf8);
      out.push_back(std::move(utf8));
    }
    ::LocalFree(w);
    return out;
  }
#endif
  return std::vector<std::string>(argv, argv + argc);
}

#ifdef _WIN32
// Everything is printed as UTF-8. The console is told so while the program runs (and given its
// own code page back at the end), so Japanese text shows in cmd.exe and PowerShell whatever
// their code page; a pipe or a file gets the same UTF-8 bytes.
class Utf8Console {
 public:
  Utf8Console() : previous_(::GetConsoleOutputCP()) {
    if (previous_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8Console() {
    if (previous_ != 0) ::SetConsoleOutputCP(previous_);
  }

 private:
  UINT previous_;
};
#endif

}  // namespace

int main(int argc, char** argv0) {
  using namespace kv;
  using namespace kv::cli;
#ifdef _WIN32
  const Utf8Console console;
#endif
  const std::vector<std::string> argv = Utf8Arguments(argc, argv0);
  argc = static_cast<int>(argv.size());
  IgnoreFileSizeSignal();  // a full file-size limit fails the write with a message, not the program

  std::optional<fs::path> home;
  bool assumeYes = false;
  std::optional<bool> comJVLink;
  bool progressAsked = false;
  std::optional<std::string> clockText;
  std::string command;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--progress") {  // before or after the command's name
      progressAsked = true;
    } else if (!command.empty()) {
      args.push_back(a);
    } else if (a == "--home") {
      if (i + 1 >= argc) return Usage(std::cerr, kExitUsage);
      home = PathFromUtf8(argv[++i]);
    } else if (a.starts_with("--home=")) {
      home = PathFromUtf8(a.substr(7));
    } else if (a == "--jvlink" || a.starts_with("--jvlink=")) {
      std::string kind;
      if (a == "--jvlink") {
        if (i + 1 >= argc) return Usage(std::cerr, kExitUsage);
        kind = argv[++i];
      } else {
        kind = a.substr(9);
      }
      if (kind != "replay" && kind != "com") {
        std::cerr << "unknown JV-Link: " << kind << " (replay or com)\n";
        return Usage(std::cerr, kExitUsage);
      }
      comJVLink = kind == "com";
    } else if (a == "--clock" || a.starts_with("--clock=")) {
      if (a == "--clock") {
        if (i + 1 >= argc) return Usage(std::cerr, kExitUsage);
        clockText = argv[++i];
      } else {
        clockText = a.substr(8);
      }
    } else if (a == "--yes") {
      assumeYes = true;
    } else if (a == "-h" || a == "--help") {
      return Usage(std::cout, kExitOk);
    } else if (a == "help") {
      // "help" alone is the usage text; "help COMMAND" that command's line.
      if (i + 1 >= argc) return Usage(std::cout, kExitOk);
      const CliCommand* c = FindCliCommand(argv[i + 1]);
      if (!c) {
        std::cerr << "unknown command: " << argv[i + 1] << '\n';
        return Usage(std::cerr, kExitUsage);
      }
      std::cout << CommandLine(*c);
      return kExitOk;
    } else if (a.starts_with("-")) {
      std::cerr << "unknown option: " << a << '\n';
      return Usage(std::cerr, kExitUsage);
    } else {
      command = a;
    }
  }
  if (command.empty()) return Usage(std::cerr, kExitUsage);
  const CliCommand* cmd = FindCliCommand(command);
  if (!cmd) {
    std::cerr << "unknown command: " << command << '\n';
    return Usage(std::cerr, kExitUsage);
  }
  if (home && home->empty()) return Usage(std::cerr, kExitUsage);
  // --clock after the command name is the global option too, except for live, whose --clock
  // HH:MM is a time of the day it runs.
  if (command != "live") {
    for (size_t i = 0; i < args.size();) {
      if (args[i] == "--clock" && i + 1 < args.size()) {
        clockText = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      } else if (args[i].starts_with("--clock=")) {
        clockText = args[i].substr(8);
        args.erase(args.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {  // before the program folder is opened: help needs none
      std::cout << CommandLine(*cmd);
      return kExitOk;
    }
  }

  // --clock: a clock running from the moment given, at the computer's pace. Every "today" rule
  // and the replay's "published by now" follow it.
  LocalClock local;
  std::optional<SimulatedClock> simulated;
  if (clockText) {
    const std::optional<DateTime> start = ParseClockText(*clockText, local.Now());
    if (!start) {
      std::cerr << "--clock needs \"YYYY-MM-DD HH:MM\" or HH:MM: " << *clockText << '\n';
      return Usage(std::cerr, kExitUsage);
    }
    simulated.emplace(local, *start, 1.0);
  }
  Clock& clock = simulated ? static_cast<Clock&>(*simulated) : local;
  StartedProgram program = StartProgram(ChooseProgramFolder(home), clock);
  for (const std::string& p : program.problems) std::cerr << "korvane2-cli: " << p << '\n';
  if (!program.ok) return kExitFailed;
  InstallWinRankingAfterOddsLoads();  // every odds load ends with the win ranking, as in the workbench

  ProgressLine progress(std::cerr, ChooseProgressStyle(progressAsked));
  ProgressAwareStdout results(progress);
  TerminalUi ui(std::cerr, assumeYes, progress);
  TerminalDesktop desktop;
  CliContext ctx{program, clock, ui, desktop, std::move(args), std::cout, std::cerr, cmd, comJVLink};
  ctx.progress = &progress;
  ctx.clockGiven = clockText.has_value();
  return cmd->run(ctx);
}
