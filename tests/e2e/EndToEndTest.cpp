// End to end: a simulated world written as a JV-Link feed, imported into a fresh program folder
// (the demo's way, through the import controller and the replay JV-Link), a day loaded and
// analysed by the all-race run, the default candidate set applied to a race, the bets built and
// allocated and the vote file written; and the same road on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <sys/wait.h>

#include "Feed.h"
#include "ProgramRun.h"
#include "RecordingPorts.h"
#include "TempDir.h"
#include "app/FolderLock.h"
#include "app/ProgramFolders.h"
#include "bets/BetTypes.h"
#include "bets/VoteFile.h"
#include "compare/PredictionFile.h"
#include "compare/UnprocessedDays.h"
#include "workbench/AccumulatedImport.h"
#include "jvlink/ReplayJVLink.h"
#include "jvlink/JVData_Structure.h"
#include "model/RaceDayModel.h"
#include "text/Cp932.h"
#include "text/Field.h"
#include "text/Format.h"
#include "workbench/Demo.h"
#include "workbench/FeedJVLink.h"
#include "workbench/VerificationCommands.h"
#include "workbench/Workbench.h"

using namespace kv;
using namespace kv::test;
using Kind = RecordingUi::Kind;

namespace {

// The live race day of the small world: a Saturday, seen at eight in the morning.
const DateTime kToday{2024, 4, 27, 8, 0, 0, 0};

// Twelve weeks of history up to the day before the request's day (final odds for the last
// weekend), and that day as a live race day: small enough to write and import in seconds under
// the sanitizers, long enough for most runners to share opponents. (No time-series odds: they
// would only cost time here.)
bool WriteSmallWorld(const DemoFeedRequest& r, std::string& error) {
  const sim::Date today{r.today.year, r.today.month, r.today.day};
  sim::FeedOptions o;
  o.out = r.feed.string();
  o.seed = 11;
  o.from = today.Plus(-84);
  o.to = today.Plus(-1);
  o.hasToday = true;
  o.today = today;
  o.hasOddsFrom = true;
  o.oddsFrom = today.Plus(-7);
  o.recentWeeks = 1;
  sim::FeedStats stats;
  return sim::GenerateFeed(o, stats, error);
}

// One ranking of a race: which runners take part, their score, and whether a higher score ranks
// better. The ranks must be 1..m over the m runners taking part, in score order, and 0 elsewhere.
struct Ranking {
  const char* name;
  const int* ranks;
  std::function<bool(int)> ranked;
  std::function<double(int)> score;
  bool higherIsBetter;
};

void ExpectConsistent(const Ranking& rk, int runners, const std::string& race) {
  std::vector<int> in;
  for (int k = 0; k < runners; ++k) {
    if (rk.ranked(k))
      in.push_back(k);
    else
      EXPECT_EQ(rk.ranks[k], 0) << race << ' ' << rk.name << " horse " << k + 1;
  }
  std::vector<int> seen;
  for (int k : in) seen.push_back(rk.ranks[k]);
  std::sort(seen.begin(), seen.end());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i) + 1) << race << ' ' << rk.name;
  // A clearly better score never ranks worse (rates tie after rounding, so allow for that).
  for (int a : in)
    for (int b : in) {
      const double diff = rk.higherIsBetter ? rk.score(a) - rk.score(b) : rk.score(b) - rk.score(a);
      if (diff > 0.001) {
        EXPECT_LT(rk.ranks[a], rk.ranks[b]) << race << ' ' << rk.name << ' ' << a + 1 << '/' << b + 1;
      }
    }
}

void ExpectConsistentRanks(const RaceDayModel& day, int r, double ceiling) {
  const TRaceAnalysis& a = day.RaceAnalysis(r);
  const TOutData& out = day.OutData(r);
  const int n = day.RunnerCount(r);
  const std::string race = std::string(RaceKey(day.Race(r)));
  EXPECT_EQ(a.Compared, 1) << race;
  int wins = 0, losses = 0;
  for (int k = 0; k < n; ++k) {
    wins += a.Wins[k];
    losses += a.Losses[k];
    if (a.Wins[k] + a.Losses[k] > 0)
      EXPECT_DOUBLE_EQ(a.WinRate[k], static_cast<double>(a.Wins[k]) / (a.Wins[k] + a.Losses[k])) << race;
    else
      EXPECT_EQ(a.WinRate[k], -1.0) << race;
  }
  EXPECT_EQ(wins, losses) << race << ": every decided pair has one winner and one loser";

  const Ranking rankings[] = {
      {"win rate", a.WinRateRank, [&](int k) { return a.Wins[k] + a.Losses[k] > 0; },
       [&](int k) { return a.WinRate[k]; }, true},
      {"point win rate", a.PointWinRateRank, [&](int k) { return a.PointWins[k] + a.PointLosses[k] > 0; },
       [&](int k) { return a.PointWinRate[k]; }, true},
      {"pair wins", a.WinsRank, [&](int k) { return a.Wins[k] > 0; }, [&](int k) { return double(a.Wins[k]); }, true},
      {"reverse pair wins", a.WinsRevRank,
       [&](int k) { return a.Wins[k] > 0 && out.WinOdds[k] > 0 && out.WinOdds[k] <= ceiling; },
       [&](int k) { return double(a.Wins[k]); }, false},
  };
  for (const Ranking& rk : rankings) ExpectConsistent(rk, n, race);
}

// The numbers of a combination cell (" 3- 7", " 1- 5-12", " 5").
std::vector<int> ComboNumbers(const std::string& cell) {
  std::vector<int> out;
  for (const std::string& part : SplitOn(cell, '-')) out.push_back(ParseInt(Trim(part)));
  return out;
}

TEST(EndToEnd, DemoFolderIsImportedAnalysedAndVotedFrom) {
  TempDir dir;
  const fs::path prog = dir / "demo";
  RecordingUi ui;
  SetClock clock(kToday);
  RecordingDesktop desktop;

  // First start: the folder and its settings, then the feed written and imported.
  ASSERT_TRUE(PrepareDemoFolder(prog, ui));
  Settings settings(prog);
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(FeedFolder(settings), prog / "feed");
  // Its world is read through the replay, also where the JV-Link component is installed.
  EXPECT_EQ(settings.ReadText(kJVLinkSection, kJVLinkSourceKey, ""), "replay");
  std::unique_ptr<JVLink> jv = MakeFeedJVLink(settings, clock);
  ASSERT_EQ(jv->JVInit(kJVSoftwareId), 0);
  int writes = 0;
  auto writer = [&](const DemoFeedRequest& r, std::string& error) {
    ++writes;
    EXPECT_EQ(r.today.year * 10000 + r.today.month * 100 + r.today.day, 20240427);
    EXPECT_EQ(r.feed, prog / "feed");
    EXPECT_EQ(r.timeseries, prog / "jikeiretu");
    return WriteSmallWorld(r, error);
  };
  ASSERT_EQ(SetUpDemo(settings, ui, clock, *jv, writer), DemoSetUp::Done);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(ui.Messages().empty()) << ToUtf8(ui.Messages().front());  // no box to close
  EXPECT_GT(ui.Count(Kind::ProgressBar), 0);
  EXPECT_EQ(ui.Texts(Kind::ProgressShow).back(), J("デモ用のJVデータを取り込んでいます．．．"));
  EXPECT_EQ(ui.events.back().kind, Kind::ProgressHide);
  // The history's import notice went to the progress window: set-up data from 731 days back.
  const std::vector<std::string> details = ui.Texts(Kind::ProgressDetail);
  EXPECT_NE(std::find(details.begin(), details.end(), J("2022年04月27日08時00分00秒以降のデータ取込を開始します。")),
            details.end());

  // A later start neither writes nor imports again.
  Settings later(prog);
  ASSERT_TRUE(later.Load());
  EXPECT_FALSE(DemoSetUpPending(later));
  EXPECT_EQ(SetUpDemo(later, ui, clock, *jv, writer), DemoSetUp::AlreadyDone);
  EXPECT_EQ(writes, 1);

  // The workbench on the folder: today's card and every history day in the day list.
  ui.Clear();
  Workbench wb(prog, ui, clock, *jv, desktop);
  ASSERT_TRUE(wb.Start());
  ASSERT_GE(wb.DayList().size(), 10u);
  EXPECT_EQ(wb.DayList()[0], J("2024年04月27日"));
  EXPECT_EQ(wb.DayList()[1], J("2024年04月21日"));

  // The last history day: loaded, and (option AllRace/ExecComp on) every race compared and ranked.
  const std::string dayName = J("2024年04月21日");
  wb.LoadDay(dayName);
  ASSERT_EQ(wb.LoadedDayName(), dayName) << (ui.Messages().empty() ? "" : ToUtf8(ui.Messages().back()));
  const RaceDayModel& day = *wb.Day();
  ASSERT_GE(wb.RaceSlots().size(), 24u);
  int racesWithWins = 0;
  for (int r : wb.RaceSlots()) {
    ExpectConsistentRanks(day, r, 10.0);
    racesWithWins += *std::max_element(day.RaceAnalysis(r).Wins, day.RaceAnalysis(r).Wins + day.RunnerCount(r)) > 0;
  }
EXPECT_GT(racesWithWins * 2, static_cast<int>(wb.RaceSlots().size())) << "most races have runners with common opponents";
  const std::string processed = ReadAll(ProcessedDaysPath(prog, "2024"));
  EXPECT_NE(processed.find(dayName), std::string::npos);

  // Each runner's prediction file holds its line for the race, as the model has it.
  {
    const int r = wb.RaceSlots()[0];
    const TRaceAnalysis& a = day.RaceAnalysis(r);
    for (int k = 0; k < day.RunnerCount(r); ++k) {
      const RecordFile yos = ReadPredictionRecords(PredictionPath(prog, Fld(day.Entry(r, k), kSE_HorseId)));
      ASSERT_TRUE(yos.ok()) << ToUtf8(yos.error());
      std::string line;
      for (size_t i = 0; i < yos.size(); ++i)
        if (Fld(yos.Line(i), 1, 16) == RaceKey(day.Race(r))) line = std::string(yos.Line(i));
      ASSERT_FALSE(line.empty()) << "horse " << k + 1;
      EXPECT_EQ(ParseInt(Fld(line, 17, 3)), a.Wins[k]);
      EXPECT_EQ(ParseInt(Fld(line, 20, 3)), a.Losses[k]);
      EXPECT_EQ(ParseInt(Fld(line, 29, 2)), a.WinRateRank[k]);
    }
  }

  // A race whose default candidate set gives quinella bets: built, allocated, voted.
  const fs::path plugin = dir / "plugin";
  fs::create_directories(plugin / kVoteFolderName);
  wb.SetFolder("TavoroTohyo2", plugin.string());
  const BetType type = BetType::Quinella;
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(wb.RaceSlots().size()) && chosen < 0; ++i) {
    wb.SelectRace(i);
    if (!IsBlank(wb.Bets().State().Table(type).At(1, kColNo))) chosen = i;
  }
  ASSERT_GE(chosen, 0) << "no race got quinella bets from the default candidate set";
  const int r = wb.RaceSlots()[static_cast<size_t>(chosen)];
  const TextGrid& table = wb.Bets().State().Table(type);
  const BetTableLayout& layout = LayoutOf(type);
  long long stakes = 0;
  std::vector<int> rows;
  for (int row = 1; row < table.RowCount(); ++row) {
    if (IsBlank(table.At(row, kColNo))) continue;
    const int stake = ParseInt(Trim(table.At(row, layout.stakeCol)));
    EXPECT_EQ(stake % 100, 0) << "row " << row;
    stakes += stake;
    if (!IsBlank(table.At(row, layout.stakeCol)) && !IsBlank(table.At(row, kColOdds))) rows.push_back(row);
  }
  EXPECT_GT(stakes, 0);
  EXPECT_EQ(ParseLong(Trim(wb.Bets().State().Summary(type).total)), stakes);

  wb.Bets().ChangeTab(Index(type));
  const VoteResult vote = wb.Bets().Vote();
  ASSERT_EQ(vote.outcome, VoteOutcome::Written);
  const std::string ra(day.Race(r));
  EXPECT_EQ(vote.csvPath, plugin / kVoteFolderName / (std::string(Fld(ra, 14, 6)) + ".csv"));
  ASSERT_EQ(desktop.started.size(), 1u);
  EXPECT_EQ(desktop.started[0].program, (plugin / kVotePluginProgram).string());

  const std::string csv = ReadAll(vote.csvPath);
  ASSERT_GE(csv.size(), 2u);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
  const std::vector<std::string> lines = Lines(csv);
  ASSERT_EQ(lines.size(), rows.size());
  EXPECT_EQ(vote.lines, static_cast<int>(rows.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = rows[i];
    const std::vector<std::string> f = SplitOn(lines[i], ',');
    ASSERT_EQ(f.size(), 8u) << lines[i];
    EXPECT_EQ(f[0], std::string(Fld(ra, 12, 8))) << lines[i];
    EXPECT_EQ(f[1], std::string(Fld(ra, kHdr_Venue))) << lines[i];
    EXPECT_EQ(f[2], std::string(Fld(ra, kHdr_RaceNum))) << lines[i];
    EXPECT_EQ(f[3], "UMAFUKU");
    EXPECT_EQ(f[4], "NORMAL");
    EXPECT_EQ(f[5], std::string(Trim(table.At(row, layout.stakeCol)))) << lines[i];
    const std::vector<int> nums = ComboNumbers(std::string(table.At(row, kColCombo)));
    ASSERT_EQ(nums.size(), 2u);
    EXPECT_LT(nums[0], nums[1]);
    EXPECT_EQ(f[6], Fmt("%02d-%02d", nums[0], nums[1])) << lines[i];
    EXPECT_EQ(f[7], "");
  }

  // 的中: every race's bets against its payouts, the report opened and copied, the list started.
  const HitReportRun hits = ReportHits(wb, HitKind::All);
  ASSERT_TRUE(hits.ok);
  ASSERT_GE(hits.hits, 2) << "the default candidate set hits at least twice on a history day";
  ASSERT_TRUE(hits.written);
  EXPECT_EQ(hits.report, prog / "HPupload" / ("TK" + std::string(Fld(day.Race(wb.RaceSlots()[0]), kHdr_Date)) + ".txt"));
  const std::vector<std::string> report = Lines(ReadAll(hits.report));
  ASSERT_EQ(report.size(), static_cast<size_t>(hits.hits) + 1);
  EXPECT_EQ(report[0], J("<br /><img src=\"./image/balist.gif\"><font color=\"black\">【Korvane2】</font>"));
  for (size_t i = 1; i < report.size(); ++i) EXPECT_EQ(report[i].substr(0, 16), "<img src=\"./imag") << report[i];
  EXPECT_EQ(desktop.clipboard, ReadAll(hits.report));
  EXPECT_EQ(desktop.opened.back(), hits.report.string());
  const std::vector<std::string> list = Lines(ReadAll(prog / "HPupload" / "Manbaken.txt"));
  ASSERT_EQ(list.size(), report.size());
  EXPECT_EQ(list[0], " Korvane2");
}

TEST(EndToEnd, DemoSetUpIsRepeatedAfterAFailedStepWithoutRedoingTheDoneOnes) {
  TempDir dir;
  const fs::path prog = dir / "demo";
  RecordingUi ui;
  SetClock clock(kToday);
  ASSERT_TRUE(PrepareDemoFolder(prog, ui));
  Settings settings(prog);
  ASSERT_TRUE(settings.Load());
  ReplayJVLink jv(FeedFolder(settings).string(), clock);
  ASSERT_EQ(jv.JVInit(kJVSoftwareId), 0);

  // The writer fails: told, nothing remembered.
  int writes = 0;
  auto failing = [&](const DemoFeedRequest&, std::string& error) {
    ++writes;
    error = "disk full";
    return false;
  };
  EXPECT_EQ(SetUpDemo(settings, ui, clock, jv, failing), DemoSetUp::Failed);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0], J("デモ用のJVデータを作成できませんでした。") + "\r\ndisk full");
  EXPECT_TRUE(DemoSetUpPending(settings));

  // The feed is written but the import breaks off: the next start imports without writing.
  auto oneDay = [&](const DemoFeedRequest& r, std::string& error) {
    ++writes;
    sim::FeedOptions o;
    o.out = r.feed.string();
    o.from = o.to = sim::Date{2024, 4, 21};
    sim::FeedStats stats;
    return sim::GenerateFeed(o, stats, error);
  };
  jv.Inject("JVRead", -503, 20);
  ui.Clear();
  EXPECT_EQ(SetUpDemo(settings, ui, clock, jv, oneDay), DemoSetUp::Failed);
  EXPECT_EQ(writes, 2);
  ASSERT_FALSE(ui.Messages().empty());
  EXPECT_EQ(ui.Messages().back(), J("JVReadエラー:ファイルが見つかりません。(-503)"));
  EXPECT_TRUE(DemoSetUpPending(settings));

  EXPECT_EQ(SetUpDemo(settings, ui, clock, jv, oneDay), DemoSetUp::Done);
  EXPECT_EQ(writes, 2);
  EXPECT_FALSE(ListDays(LocateProgramFolders(prog).data).empty());
}

TEST(EndToEnd, CommandLineImportsListsAndAnalysesAFeedFromJvsim) {
  const fs::path bin(KORVANE_BIN_DIR);
  const fs::path cli = bin / "src/cli/korvane2-cli";
  const fs::path jvsim = bin / "src/sim/jvsim";
  ASSERT_TRUE(fs::exists(cli)) << cli << " is not built";
  ASSERT_TRUE(fs::exists(jvsim)) << jvsim << " is not built";
  TempDir dir;
  const fs::path feed = dir / "feed", prog = dir / "prog", out = dir / "out.txt", err = dir / "err.txt";
  const std::string home = Quote(cli) + " --home " + Quote(prog) + " ";

  ASSERT_EQ(RunProgram(Quote(jvsim) + " --out " + Quote(feed) +
                    " --seed 5 --from 2024-01-27 --to 2024-04-21 --odds-from 2024-04-20 --recent-weeks 1",
                out, err),
            0)
      << ReadAll(err);

  // A feed folder that is not there is a clear failure, not "nothing newer".
  EXPECT_EQ(RunProgram(home + "import --feed " + Quote(dir / "nowhere"), out, err), 1);
  EXPECT_NE(ReadAll(err).find("does not exist"), std::string::npos) << ReadAll(err);

  ASSERT_EQ(RunProgram(home + "import --setup --from '2024/01/01 00:00:00' --feed " + Quote(feed), out, err), 0)
      << ReadAll(out) << ReadAll(err);
  const std::string imported = ReadAll(out);
  EXPECT_NE(imported.find("データ作成が完了しました。"), std::string::npos) << imported;

  ASSERT_EQ(RunProgram(home + "days", out, err), 0) << ReadAll(err);
  const std::vector<std::string> days = Lines(ReadAll(out));
  ASSERT_GE(days.size(), 20u);
  EXPECT_EQ(days.front(), "2024年04月21日");
  EXPECT_EQ(days.back(), "2024年01月27日");
  EXPECT_TRUE(std::is_sorted(days.rbegin(), days.rend()));

  ASSERT_EQ(RunProgram(home + "analyse 20240421", out, err), 0) << ReadAll(err);
  const std::vector<std::string> rows = Lines(ReadAll(out));
  ASSERT_GT(rows.size(), 200u);  // a heading and every runner of the day
  EXPECT_EQ(SplitOn(rows[0], '\t')[0], "race");
  // Per race: the win-rate ranks of the rated runners are 1..m, and a runner with wins exists.
  std::map<std::string, std::vector<int>> ranks;
  int withWins = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = SplitOn(rows[i], '\t');
    ASSERT_EQ(f.size(), 14u) << rows[i];
    const int wins = ParseInt(f[3]), losses = ParseInt(f[4]);
    withWins += wins > 0;
    EXPECT_EQ(f[5].empty(), wins + losses == 0) << rows[i];
    if (!f[9].empty()) ranks[f[0]].push_back(ParseInt(f[9]));
  }
  EXPECT_GT(withWins, 0);
  EXPECT_GE(ranks.size(), 18u) << "most races have rated runners";
  for (auto& [race, list] : ranks) {
    std::sort(list.begin(), list.end());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], static_cast<int>(i) + 1) << race;
  }

  // The comparison views of the day's 11th race (older horses, all with past runs) from the command line: the grid's heading, one row
  // per comparison (or 該当ナシ), the counter; the KT analysis's adopted table and matrix.
  ASSERT_EQ(RunProgram(home + "compare 20240421 11 1 2", out, err), 0) << ReadAll(err);
  const std::vector<std::string> view = SplitOn(ReadAll(out), '\n');
  ASSERT_GE(view.size(), 4u);
  EXPECT_EQ(SplitOn(view[0], '\t').size(), 31u);
  EXPECT_EQ(SplitOn(view[0], '\t')[0], "開催日");
  EXPECT_EQ(view[view.size() - 3].rfind("該当数：", 0), 0u) << view[view.size() - 3];
  EXPECT_EQ(view[view.size() - 2].rfind("A Pt\t", 0), 0u) << view[view.size() - 2];
  EXPECT_EQ(RunProgram(home + "compare 20240421 11 1 2 --direct", out, err), 0) << ReadAll(err);
  EXPECT_EQ(RunProgram(home + "compare 20240421 11 1 19", out, err), 2);
  ASSERT_EQ(RunProgram(home + "kt 20240421 11", out, err), 0) << ReadAll(err);
  const std::string kt = ReadAll(out);
  EXPECT_EQ(SplitOn(SplitOn(kt, '\n')[0], '\t').size(), 34u);
  EXPECT_NE(kt.find("\n\n"), std::string::npos) << "an empty line before the matrix";

  // A DAY is a real calendar date: path characters and impossible dates are refused as such.
  for (const std::string day : {"'../x年..月..日'", "20251332", "'2024年04月3/日'"}) {
    EXPECT_EQ(RunProgram(home + "load " + day, out, err), 2) << day;
    EXPECT_NE(ReadAll(err).find("not a date"), std::string::npos) << day << ": " << ReadAll(err);
    EXPECT_EQ(RunProgram(home + "export verify " + day, out, err), 2) << day;
  }

  // A race file cut to nothing is a damaged file, named, not an empty day.
  const fs::path emptyDay = prog / "DATA" / "2024年01月06日.jvRA";
  std::ofstream(emptyDay).close();
  EXPECT_EQ(RunProgram(home + "load 20240106", out, err), 1);
  EXPECT_NE(ReadAll(err).find(emptyDay.string()), std::string::npos) << ReadAll(err);
  EXPECT_NE(ReadAll(err).find("壊れています"), std::string::npos) << ReadAll(err);
  fs::remove(emptyDay);

  // A full file-size limit: the prediction files of a day not analysed before cannot be written.
  // The command says which and fails; it is not killed by the signal.
  // (The limit holds for every file, so the messages go through a pipe, with the exit status.)
  ASSERT_EQ(RunProgram("sh -c \"{ ulimit -f 0; " + home + "analyse 20240420 >/dev/null; echo rc=\\$?; } 2>&1 | cat\"", out,
                       err), 0);
  EXPECT_NE(ReadAll(out).find(".yos: File too large"), std::string::npos) << ReadAll(out);
  EXPECT_TRUE(ReadAll(out).ends_with("rc=1\n")) << ReadAll(out);

  // A past-run year folder replaced by a file is named, not taken as horses without past runs.
  {
    fs::path year;
    for (const auto& e : fs::directory_iterator(prog / "SEI"))
      if (e.is_directory()) year = e.path();
    ASSERT_FALSE(year.empty());
    fs::rename(year, dir / "moved");
    std::ofstream(year).close();
    RunProgram(home + "load 20240421", out, err);
    EXPECT_NE(ReadAll(err).find(year.string()), std::string::npos) << ReadAll(err);
    fs::remove(year);
    fs::rename(dir / "moved", year);
  }

  // While another command holds the program folder, the commands that write it stop at once.
  {
    const FolderLock other = FolderLock::TryLock(prog);
    ASSERT_TRUE(other.Held());
    const std::string settingsBefore = ReadAll(prog / "Korvane2.ini");
    for (const std::string& command :
         std::vector<std::string>{"analyse 20240421", "analyse --from 20240410 --to 20240421", "unprocessed 2024 --run",
                                  "import --feed " + Quote(feed), "check --repair"}) {
      EXPECT_EQ(RunProgram(home + command, out, err), 1) << command;
      EXPECT_NE((ReadAll(err) + ReadAll(out)).find("別のデータ取込が実行中です。"), std::string::npos)
          << command << ": " << ReadAll(err);
    }
    EXPECT_EQ(ReadAll(prog / "Korvane2.ini"), settingsBefore);
  }

  // The analysis report of the day as a PDF: one page per race, each race's heading, payouts and
  // runners on its page.
#ifdef KORVANE_PRINT
  std::vector<std::string> races;  // the race list, in list order
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string race = SplitOn(rows[i], '\t')[0];
    if (std::find(races.begin(), races.end(), race) == races.end()) races.push_back(race);
  }
  ASSERT_GE(races.size(), 2u);
  const fs::path pdf = dir / "day.pdf";
  // The print command loads Qt's platform and font plug-ins with dlopen; the leak checker's scan of
  // their thread-local storage at exit now and then reads a bogus block and kills the process, so the
  // leak check is off for this one run, as it is for the window tests.
  ASSERT_EQ(RunProgram("ASAN_OPTIONS=detect_leaks=0 " + home + "print 20240421 --pdf " + Quote(pdf), out, err), 0)
      << ReadAll(err);
  ASSERT_EQ(RunProgram("pdfinfo " + Quote(pdf), out, err), 0) << "poppler-utils missing? " << ReadAll(err);
  EXPECT_NE(ReadAll(out).find("Pages:           " + std::to_string(races.size()) + "\n"), std::string::npos)
      << ReadAll(out);
  ASSERT_EQ(RunProgram("pdftotext -f 2 -l 2 " + Quote(pdf) + " -", out, err), 0) << ReadAll(err);
  const std::string page2 = ReadAll(out);
  // The second race of the list ("福島 2R"): its venue and number in the heading.
  const std::string venue = races[1].substr(0, races[1].find(' '));
  const std::string raceNo = Fmt("%02dR", ParseInt(races[1].substr(races[1].find(' ') + 1)));
  for (const std::string& text : {std::string("2024年04月21日(日)") + venue, raceNo, std::string("【単勝】"),
                                  std::string("【３連単】"), std::string("単位（千円）"),
                                  std::string("確定ｵｯｽﾞ(人気順位)"), std::string("勝率順位(勝数逆順位)")})
    EXPECT_NE(page2.find(text), std::string::npos) << text << " not on page 2:\n" << page2;
  int namesFound = 0, runners = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = SplitOn(rows[i], '\t');
    if (f[0] != races[1]) continue;
    ++runners;
    const std::string name = f[2].substr(0, f[2].find("　"));  // without the full-width padding
    namesFound += !name.empty() && page2.find(name) != std::string::npos;
  }
  EXPECT_EQ(namesFound, runners) << page2;
#endif
  // A range: every stored day in it, oldest first, analysed again.
  ASSERT_EQ(RunProgram(home + "analyse --from 20240410 --to 2024年04月21日", out, err), 0) << ReadAll(err);
  std::vector<std::string> want;
  for (const std::string& d : days)
    if (d >= "2024年04月10日") want.insert(want.begin(), d + "\tanalysed");
  EXPECT_EQ(Lines(ReadAll(out)), want);
  EXPECT_NE(ReadAll(err).find(Fmt("%zu of %zu days analysed", want.size(), want.size())), std::string::npos)
      << ReadAll(err);
  EXPECT_EQ(RunProgram(home + "analyse --from 20240421 --to 20240410", out, err), 2);
}

}  // namespace
