// korvane2-cli import: the accumulated-data import of the "ＪＶデータ取込" dialog on a terminal,
// run by the same controller over the program folder's JV-Link ([JvLink] Source, or --jvlink):
// the component installed on Windows, or the feed folder of the settings ([JvReplay] FeedDir);
// --feed serves the folder it names for this run (and becomes the setting when none is set).
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "Cli.h"
#include "TerminalPorts.h"
#include "workbench/AccumulatedImport.h"
#include "jvlink/ReplayJVLink.h"
#include "jvlink/StartupChecks.h"
#include "text/Cp932.h"
#include "workbench/FeedJVLink.h"
#include "workbench/Workbench.h"

namespace kv::cli {

namespace {

// The dialog's lines on the terminal: each status line is a step of the progress; the last one
// (how the import ended) and the build's completion text are the result, printed at the end.
// ("作成データ" changes with every record and is left out.)
class TerminalImportView : public ImportView {
 public:
  explicit TerminalImportView(ProgressLine* progress) : progress_(progress) {}
  void StatusLine(const std::string& text) override {
    status_ = text;
    ShowProgress(progress_, "import: " + ToUtf8(text));
  }
  void BuildDoneLine(const std::string& text) override { buildDone_ = text; }
  void PrintResult(std::ostream& out) const {
    for (const std::string* line : {&status_, &buildDone_})
      if (!line->empty()) out << ToUtf8(*line) << '\n';
  }

 private:
  ProgressLine* progress_;
  std::string status_, buildDone_;
};

// The terminal's ports, with Ctrl-C standing for the cancel button: it is noticed wherever the
// import lets pending messages run.
class InterruptibleUi : public UiPort {
 public:
  explicit InterruptibleUi(UiPort& inner) : inner_(inner) {}
  AccumulatedImport* import = nullptr;
  CtrlCWatch* ctrlC = nullptr;

  void CheckInterrupt() {
    if (import && ctrlC && ctrlC->Take()) import->Cancel();
  }

  void Info(const std::string& t) override { inner_.Info(t); }
  void Warning(const std::string& t) override { inner_.Warning(t); }
  void Plain(const std::string& t) override { inner_.Plain(t); }
  bool AskYesNo(const std::string& t) override { return inner_.AskYesNo(t); }
  void Beep() override { inner_.Beep(); }
  void Status(const std::string& t) override { inner_.Status(t); }
  void ProgressShow(const std::string& h) override { inner_.ProgressShow(h); }
  void ProgressDetail(const std::string& d) override { inner_.ProgressDetail(d); }
  void ProgressBar(int p, int m) override { inner_.ProgressBar(p, m); }
  void ProgressHide() override { inner_.ProgressHide(); }
  void BusyCursor(bool on) override { inner_.BusyCursor(on); }
  void ProcessMessages() override {
    inner_.ProcessMessages();
    CheckInterrupt();
  }

 private:
  UiPort& inner_;
};

int ImportUsage(CliContext& ctx, const std::string& why) { return UsageError(ctx, why); }

}  // namespace

int CmdImport(CliContext& ctx) {
  bool setup = false, noOdds = false;
  std::string feed;
  std::optional<DateTime> from;
  for (size_t i = 0; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    if (a == "--setup") {
      setup = true;
    } else if (a == "--no-odds") {
      noOdds = true;
    } else if (a == "--feed" || a.starts_with("--feed=")) {
      if (a == "--feed") {
        if (i + 1 >= ctx.args.size()) return ImportUsage(ctx, "--feed needs a folder");
        feed = ctx.args[++i];
      } else {
        feed = a.substr(7);
      }
      if (feed.empty()) return ImportUsage(ctx, "--feed needs a folder");
    } else if (a == "--from" || a.starts_with("--from=")) {
      std::string text;
      if (a == "--from") {
        if (i + 1 >= ctx.args.size()) return ImportUsage(ctx, "--from needs a date");
        text = ctx.args[++i];
      } else {
        text = a.substr(7);
      }
      from = ParseFromTime(text);
      if (!from) return ImportUsage(ctx, "not a date (yyyymmddhhnnss, yyyymmdd, yyyy-mm-dd or yyyy/mm/dd [hh:nn:ss]): " + text);
    } else {
      return ImportUsage(ctx, "unknown argument: " + a);
    }
  }

  std::unique_ptr<JVLink> jv;
  if (!feed.empty()) {
    if (ctx.comJVLink.value_or(false))
      return ImportUsage(ctx, "--feed serves a feed folder; the COM JV-Link has its own data");
    fs::path p = PathFromUtf8(feed);
    if (!p.is_absolute()) p = fs::absolute(p);
    if (std::error_code ec; !fs::is_directory(p, ec)) {
      ctx.err << "import: the feed folder " << PathToUtf8(p) << " does not exist\n";
      return kExitFailed;
    }
    jv = std::make_unique<ReplayJVLink>(PathToUtf8(p), ctx.clock);
    // The first feed given becomes the program folder's feed: the real-time fetches of odds,
    // results and changes (and later imports) read it without --feed.
    if (FeedFolder(ctx.program.settings).empty()) {
      if (const FileResult w = ctx.program.settings.WriteText(kFeedSection, kFeedKey, PathToCp932(p)); w)
        ctx.err << "import: the feed folder " << PathToUtf8(p) << " is now the program folder's feed ([" << kFeedSection
                << "] " << kFeedKey << ")\n";
      else
        ctx.err << "import: the feed folder could not be remembered: " << w.error << '\n';
    }
  } else {
    const bool replay = ctx.comJVLink ? !*ctx.comJVLink : ChosenJVLinkSource(ctx.program.settings) == JVLinkSource::Replay;
    // No feed set, or one that has gone: said as such, not as "nothing newer".
    if (const std::string problem = FeedFolderProblem(ctx.program.settings); replay && !problem.empty()) {
      ctx.err << "import: " << ToUtf8(problem) << '\n';
      if (const std::string missing = MissingFeedFolderMessage(ctx.program.settings); !missing.empty())
        ctx.err << "import: " << ToUtf8(missing) << '\n';
      return kExitFailed;
    }
    // Without a feed the JV-Link has no data at all: "nothing newer" would be no answer.
    if (replay && FeedFolder(ctx.program.settings).empty()) {
      ctx.err << "import: no feed folder to import from: give it with --feed DIR, or set [JvReplay] FeedDir in "
              << kSettingsFileName << " (nothing was imported)\n";
      return kExitFailed;
    }
    jv = OpenJVLink(ctx, ctx.clock, "import");
    if (!jv) return kExitFailed;
  }
  InterruptibleUi ui(ctx.ui);
  if (!CheckJVLinkPresent(*jv, ui)) return kExitFailed;
  if (InitJVLink(*jv, ui) != 0) return kExitFailed;

  AccumulatedImport imp(ctx.program.settings, ui, ctx.clock, *jv);
  TerminalImportView view(ctx.progress);
  imp.SetView(&view);
  ui.import = &imp;
  imp.Open();
  if (setup) imp.SetSetupData(true);
  if (from) imp.SetFromDate(*from);
  if (noOdds) imp.SetFinalOdds(false, /*remember=*/false);

  CtrlCWatch ctrlC;
  ui.ctrlC = &ctrlC;
  imp.Start();
  while (imp.PollTimerRunning()) {
    WaitPumpingMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(kImportPollIntervalMs));
    ui.CheckInterrupt();
    imp.PollStatus();
  }
  ui.ctrlC = nullptr;
  view.PrintResult(ctx.out);

  switch (imp.GetOutcome()) {
    case AccumulatedImport::Outcome::Completed:
    case AccumulatedImport::Outcome::NothingNewer:
      return kExitOk;
    // Refused records (told above) are not imported: the run failed for them.
    default:
      return kExitFailed;
  }
}

}  // namespace kv::cli
