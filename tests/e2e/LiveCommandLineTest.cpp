// The race day's commands from a terminal on a program folder whose today (the computer's date)
// has one race at 10:00 and a feed with its odds: odds prints the win/place table, live runs the
// timers on its own fast clock and prints the fetch as one line, and bad times are refused.
// Then a simulated past day replayed from the terminal on a dated clock: the feed given to the
// import is remembered, and odds, results and live see the day as it stood at the clock's time.
#include <gtest/gtest.h>

#include <ctime>

#include "JVRecordBuilder.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "app/Files.h"
#include "jvlink/DayFileStore.h"
#include "text/Format.h"

using namespace kv;
using namespace kv::test;

namespace {


std::string Today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Fmt("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

struct LiveFolder {
  TempDir dir;
  std::string date = Today();
  std::string key = date + "05" + "0103" + "01";

  LiveFolder() {
    const fs::path prog = dir.path();
    const std::string day = DayNameFromDate(date);
    fs::create_directories(prog / "DATA");
    std::string ra = MakeRecord("RA", {{kHdr_RaceKey, key}, {kRA_PostTime, "1000"}, {kRA_Entered, "02"}});
    WriteFileAtomic(DataFilePath(prog, day + ".jvRA"), ra);
    std::vector<std::string> grid(216, std::string(kLineLenSE, ' ') + "\r\n");
    for (int h = 1; h <= 2; ++h) {
      std::string se = MakeRecord("SE", {{kHdr_RaceKey, key}, {kSE_Frame, Fmt("%d", h)}, {kSE_HorseId, Fmt("20200000%02d", h)},
                                         {kSE_HorseName, "HORSE" + std::to_string(h)}});
      PutFld(se, kSE_HorseNum, Fmt("%02d", h));
      grid[static_cast<size_t>(h - 1)] = se;
    }
    std::string entries;
    for (const auto& l : grid) entries += l;
    WriteFileAtomic(DataFilePath(prog, EntryFileName(day + ".jvRA", "05")), entries);
    // Odds published at midnight of today: already out whatever the time the test runs.
    std::string o1 = MakeRecord("O1", {{kHdr_RaceKey, key}, {kHdr_DataKind, "1"}, {kHdr_MakeDate, date}});
    PutFld(o1, kO1_WinHorse.At(0), "01");
    PutFld(o1, kO1_WinOdds.At(0), "0035");
    PutFld(o1, kO1_WinHorse.At(1), "02");
    PutFld(o1, kO1_WinOdds.At(1), "0120");
    fs::create_directories(prog / "feed" / "0B30");
    WriteFileAtomic(prog / "feed" / "0B30" / (key + ".txt"), date + "000000 " + o1);
    WriteFileAtomic(prog / "Korvane2.ini", "[JvReplay]\r\nFeedDir=feed\r\n[AllRace]\r\nExecComp=0\r\n");
  }

  int Run(const std::string& args, std::string& out, std::string& err) {
    const int rc = RunProgram(Quote(kCli) + " --home " + Quote(dir.path()) + " " + args, dir / "out.txt", dir / "err.txt");
    out = ReadAll(dir / "out.txt");
    err = ReadAll(dir / "err.txt");
    return rc;
  }
};

TEST(LiveCommandLine, OddsFetchesAndPrintsTheWinPlaceTable) {
  LiveFolder f;
  std::string out, err;
  ASSERT_EQ(f.Run("odds " + f.date + " 1", out, err), 0) << err;
  const std::vector<std::string> lines = Lines(out);
  auto has = [&](const std::string& start) {
    for (const auto& l : lines)
      if (l.starts_with(start)) return true;
    return false;
  };
  EXPECT_TRUE(has(" 1\tHORSE1\t3.5\t1")) << out;
  EXPECT_TRUE(has(" 2\tHORSE2\t12.0\t2")) << out;
  EXPECT_EQ(f.Run("odds " + f.date + " 2", out, err), 2) << "no second race";
}

TEST(LiveCommandLine, LiveRunsTheTimersOnItsClockAndPrintsEachFetch) {
  LiveFolder f;
  std::string out, err;
  ASSERT_EQ(f.Run("live " + f.date + " --clock 09:40 --until 10:05 --speed 100000", out, err), 0) << err;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("09:40:00 開始")) << out;
  EXPECT_NE(out.find("09:50:00 ｵｯｽﾞ取得 東京 1R 発走10:00 1件"), std::string::npos) << out;
  EXPECT_TRUE(lines.back().starts_with("10:05:00 終了")) << out;

  // Without --until the run ends at 18:00, and says nothing about the option.
  ASSERT_EQ(f.Run("live " + f.date + " --clock 17:59 --speed 100000", out, err), 0) << err;
  EXPECT_TRUE(Lines(out).back().starts_with("18:00:00 終了")) << out;
  EXPECT_EQ(err.find("--until"), std::string::npos) << err;

  EXPECT_EQ(f.Run("live " + f.date + " --clock 25:00", out, err), 2);
  EXPECT_EQ(f.Run("live " + f.date + " --clock 10:00 --until 09:00", out, err), 2);
  EXPECT_EQ(f.Run("live " + f.date + " --speed 0", out, err), 2);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(LiveCommandLine, APastDayReplayedOnADatedClock) {
  TempDir dir;
  const fs::path feed = dir / "feed", prog = dir / "prog";
  std::string out, err;
  auto run = [&](const std::string& args) {
    const int rc = RunProgram(Quote(kCli) + " --home " + Quote(prog) + " " + args, dir / "out.txt", dir / "err.txt");
    out = ReadAll(dir / "out.txt");
    err = ReadAll(dir / "err.txt");
    return rc;
  };
  ASSERT_EQ(RunProgram(Quote(kJvsim) + " --out " + Quote(feed) +
                           " --seed 11 --from 2025-11-29 --to 2025-11-30 --today 2025-12-06 --recent-weeks 1",
                       dir / "out.txt", dir / "err.txt"),
            0)
      << ReadAll(dir / "err.txt");

  // The import on the race morning: the day's card, none of its results; the feed remembered.
  ASSERT_EQ(run("--clock \"2025-12-06 08:30\" import --setup --from 20251101 --feed " + Quote(feed)), 0) << err;
  EXPECT_NE(err.find("is now the program folder's feed"), std::string::npos) << err;
  ASSERT_EQ(run("settings"), 0);
  EXPECT_NE(out.find("JvReplay/FeedDir=" + feed.string()), std::string::npos) << out;
  EXPECT_NE(out.find("Time/OddsHistoryInterval=10  (default)"), std::string::npos) << out;
  ASSERT_EQ(run("payouts 20251206"), 0) << err;
  EXPECT_EQ(out.find("単勝"), std::string::npos) << "no payout before the races";

  // odds checks N before loading the day; at 11:00 the odds of race 12 are the morning's.
  EXPECT_EQ(run("odds 20251206 99"), 2);
  EXPECT_NE(err.find("no race 99"), std::string::npos) << err;
  ASSERT_EQ(run("--clock \"2025-12-06 11:00\" odds 20251206 12"), 0) << err;
  EXPECT_NE(out.find("ｵｯｽﾞ取得"), std::string::npos) << out;

  // results at 17:30: every race's payouts of every bet type.
  ASSERT_EQ(run("--clock \"2025-12-06 17:30\" results 20251206"), 0) << err;
  for (const char* type : {"単勝", "複勝", "枠連", "馬連", "ワイド", "馬単", "３連複", "３連単"})
    EXPECT_GE(Count(out, std::string("\n") + type + "\t"), 1) << type << "\n" << out;
  EXPECT_GE(Count(out, "\n単勝\t"), 24) << out;
  EXPECT_GE(Count(out, "\n３連単\t"), 24) << out;

  // live on the day's clock: a fetch line per race before its off, the history every ten minutes.
  ASSERT_EQ(run("live 20251206 --clock 09:00 --until 17:30 --speed 100000"), 0) << err;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("09:00:00 開始")) << out;
  EXPECT_TRUE(lines.back().starts_with("17:30:00 終了")) << out;
  EXPECT_GE(Count(out, "ｵｯｽﾞ取得 "), 24) << out;
  EXPECT_GE(Count(out, "ｵｯｽﾞ推移取得 "), 40) << out;
  EXPECT_EQ(Count(out, " 失敗"), 0) << out;
  EXPECT_EQ(err.find("not the clock's day"), std::string::npos) << err;

  // The feed gone: each fetch says so, not "nothing newer", and the command fails.
  fs::rename(feed, dir / "moved");
  ASSERT_EQ(run("--clock \"2025-12-06 17:30\" results 20251206"), 1) << err;
  EXPECT_GE(Count(out + err, "フィードフォルダがありません: " + feed.string()), 1) << out << err;
  EXPECT_EQ((out + err).find("最新のデータがありません"), std::string::npos) << out << err;
  fs::rename(dir / "moved", feed);
}

}  // namespace
