// A program folder with one damaged file of each kind, checked and repaired from the command
// line: the check lists them, the repair moves them into damaged/<time>/ and rebuilds the
// past-run file, the import it advises brings the day file back, and the analysis of the day
// then prints what it printed before the damage.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <functional>
#include <iterator>

#include "ImportedFeed.h"
#include "app/DamagedFiles.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "app/Files.h"
#include "app/ProgramFolders.h"
#include "bets/CandidateSets.h"
#include "compare/PastRunFile.h"
#include "compare/PredictionFile.h"
#include "compare/UnprocessedDays.h"
#include "jvlink/DayFileStore.h"
#include "text/Cp932.h"
#include "workbench/StoreCheck.h"

using namespace kv;
using namespace kv::test;

namespace {

const fs::path kBin(KORVANE_BIN_DIR);

// Cuts the last byte off a file: its framing no longer fits.
void Damage(const fs::path& p) {
  std::string bytes;
  ASSERT_TRUE(ReadFile(p, bytes)) << p;
  ASSERT_FALSE(bytes.empty()) << p;
  bytes.pop_back();
  ASSERT_TRUE(WriteFileAtomic(p, bytes)) << p;
}

size_t CountFiles(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    n += it->is_regular_file(ec);
  return n;
}

TEST(StoreRepair, OneDamagedFileOfEachKindIsCheckedMovedAsideRebuiltAndImportedBack) {
  TempDir dir;
  const fs::path feed = dir / "feed", prog = dir / "prog", out = dir / "out.txt", err = dir / "err.txt";
  const std::string cli = Quote(kBin / "src/cli/korvane2-cli") + " --home " + Quote(prog) + " ";
  ASSERT_EQ(RunProgram(Quote(kBin / "src/sim/jvsim") + " --out " + Quote(feed) +
                           " --seed 7 --from 2024-03-02 --to 2024-04-21 --recent-weeks 1",
                       out, err),
            0)
      << ReadAll(err);
  ASSERT_EQ(RunProgram(cli + "import --setup --from 20240301 --feed " + Quote(feed), out, err), 0) << ReadAll(err);
  ASSERT_EQ(RunProgram(cli + "analyse 20240421", out, err), 0) << ReadAll(err);
  const std::string before = ReadAll(out);
  ASSERT_EQ(RunProgram(cli + "bets 20240421 1", out, err), 0) << ReadAll(err);  // writes the candidate sets
  ASSERT_EQ(RunProgram(cli + "check", out, err), 0) << ReadAll(out) << ReadAll(err);

  // One of each kind: a day file of an earlier day, the past-run and prediction files of a
  // runner of the analysed day, the year's processed-days list and the candidate sets.
  const ProgramFolders folders = LocateProgramFolders(prog);
  const fs::path dayFile = DataFilePath(prog, J("2024年04月14日.jvHR"));
  std::string horse;
  for (const fs::path& p : fs::directory_iterator(folders.data)) {
    if (!p.filename().string().starts_with("2024年04月21日") || p.extension() != ".jvSEr") continue;
    std::string grid;
    ASSERT_TRUE(ReadFile(p, grid));
    horse = grid.substr(30, 10);  // SE 31-40 of the first slot
    break;
  }
  ASSERT_TRUE(IsHorseId(horse)) << horse;
  const fs::path kak = PastRunPath(prog, horse), yos = PredictionPath(prog, horse);
  std::string kakBefore;
  ASSERT_TRUE(ReadFile(kak, kakBefore));
  const std::vector<fs::path> damaged = {dayFile, kak, yos, ProcessedDaysPath(prog, "2024"), prog / "userkaimeset2.dat"};
  for (const fs::path& p : damaged) Damage(p);

  EXPECT_EQ(RunProgram(cli + "check", out, err), 1);
  std::string report = ReadAll(out);
  for (const fs::path& p : damaged) EXPECT_NE(report.find(p.filename().string()), std::string::npos) << p << report;
  // The analysis stops at the damaged past-run file and says how to get out of it.
  EXPECT_NE(RunProgram(cli + "analyse 20240421", out, err), 0);
  EXPECT_NE(ReadAll(err).find("check --repair"), std::string::npos) << ReadAll(err);

  ASSERT_EQ(RunProgram(cli + "check --repair", out, err), 0) << ReadAll(out) << ReadAll(err);
  report = ReadAll(out);
  EXPECT_NE(report.find("import --setup --from 20240414"), std::string::npos) << report;
  EXPECT_EQ(CountFiles(prog / "damaged"), damaged.size()) << "moved, never deleted";
  std::string kakAfter;
  ASSERT_TRUE(ReadFile(kak, kakAfter));
  EXPECT_EQ(kakAfter, kakBefore) << "the past-run file is built again from the day files";
  EXPECT_FALSE(fs::exists(dayFile));
  // The store was imported with --feed, which became its feed folder: the advice works as printed.
  ASSERT_EQ(RunProgram(cli + "import --setup --from 20240414", out, err), 0) << ReadAll(err);
  EXPECT_TRUE(fs::exists(dayFile));
  ASSERT_EQ(RunProgram(cli + "analyse 20240421", out, err), 0) << ReadAll(err);
  EXPECT_EQ(ReadAll(out), before);
  ASSERT_EQ(RunProgram(cli + "bets 20240421 1", out, err), 0) << ReadAll(err);
  EXPECT_EQ(RunProgram(cli + "check", out, err), 0) << ReadAll(out) << ReadAll(err);
}

}  // namespace

// ---- a repair stopped at each of its steps -----------------------------------------------------

namespace {

std::string ReadBytes(const fs::path& p) {
  std::string bytes;
  ReadFile(p, bytes);
  return bytes;
}

// The past-run and prediction files below SEI, path relative to it -> bytes.
std::map<std::string, std::string> PastRunTree(const fs::path& prog) { return FileTree(PastRunFolder(prog)); }

}  // namespace

// Past-run files cut short, a birth-year folder replaced by a file, a processed-days list and a
// candidate-set file with one unreadable line each. The repair is stopped (the process ends on
// the spot, as a kill does) before its first step, its second, … and every time the next check
// sees that the store is not whole, and the next repair makes it whole: every past-run file as
// the import wrote it, the readable lines of the two lists kept.
TEST(StoreRepair, ARepairStoppedAtAnyStepIsFinishedByTheNext) {
  const sim::Date first{2024, 3, 30}, last{2024, 4, 7};
  test::SimulatedFeed feed(first, last, nullptr);
  const fs::path pristine = feed.folder.path() / "pristine";
  ASSERT_EQ(test::ImportFeed(feed.feed, pristine, feed.now, feed.from), AccumulatedImport::Outcome::Completed);
  const std::map<std::string, std::string> wholeSei = PastRunTree(pristine);
  ASSERT_GT(wholeSei.size(), 100u);
  {
    const StoreCheckResult c = CheckStoredFiles(pristine);
    ASSERT_TRUE(c.whole()) << ToUtf8(StoreCheckReport(pristine, c).front());
  }

  // The damage, done once to the folder every round copies.
  const std::string day1 = J("2019年01月05日"), day2 = J("2019年01月06日");
  const std::string listWhole = day1 + "\r\n" + day2 + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(ProcessedDaysPath(pristine, "2019"), day1 + "\r\nnot a day\r\n" + day2 + "\r\n"));
  const std::string setLine = DefaultSetLines()[0];
  ASSERT_TRUE(WriteFileAtomic(pristine / kCandidateSetFileName, setLine + "\r\nnot a set\r\n"));
  fs::path smallest;  // the birth-year folder with the fewest files becomes a file
  size_t fewest = SIZE_MAX;
  for (const auto& year : fs::directory_iterator(PastRunFolder(pristine))) {
    const auto n = static_cast<size_t>(std::distance(fs::directory_iterator(year.path()), fs::directory_iterator()));
    if (n < fewest) fewest = n, smallest = year.path();
  }
  int cut = 0;  // past-run files of the other folders cut short by 10 bytes
  for (const auto& year : fs::directory_iterator(PastRunFolder(pristine))) {
    if (year.path() == smallest) continue;
    for (const auto& f : fs::directory_iterator(year.path())) {
      if (cut == 4 || f.path().extension() != ".kak") continue;
      std::string bytes = ReadBytes(f.path());
      bytes.resize(bytes.size() - 10);
      ASSERT_TRUE(WriteFileAtomic(f.path(), bytes));
      ++cut;
    }
  }
  ASSERT_EQ(cut, 4);
  fs::remove_all(smallest);
  ASSERT_TRUE(WriteFileAtomic(smallest, "a file where a folder was"));

  const DateTime now{2024, 4, 20, 10, 0, 0, 0};
  int finishedAt = 0;
  for (int stopAt = 1; stopAt < 40 && finishedAt == 0; ++stopAt) {
    SCOPED_TRACE("stopped before step " + std::to_string(stopAt));
    const fs::path prog = feed.folder.path() / ("round" + std::to_string(stopAt));
    fs::copy(pristine, prog, fs::copy_options::recursive);
    const StoreCheckResult damaged = CheckStoredFiles(prog);
    ASSERT_FALSE(damaged.whole());

    std::string stepName;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      RepairStoredFiles(prog, damaged, now, [&](const std::string&) {
        if (++steps == stopAt) ::_exit(3);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) finishedAt = stopAt;

    // The check is clean exactly when the store is whole again.
    const bool whole = PastRunTree(prog) == wholeSei && ReadBytes(ProcessedDaysPath(prog, "2019")) == listWhole &&
                       ReadBytes(prog / kCandidateSetFileName) == setLine + "\r\n";
    const StoreCheckResult after = CheckStoredFiles(prog);
    EXPECT_EQ(after.whole(), whole);
    if (finishedAt == 0) {
      EXPECT_FALSE(whole) << "stopped before its last step, the repair has not finished";
    }

    // The next repair finishes the job.
    if (!after.whole()) {
      const StoreRepairResult rerun = RepairStoredFiles(prog, after, DateTime{2024, 4, 20, 11, 0, 0, 0});
      EXPECT_TRUE(rerun.ok);
    }
    EXPECT_TRUE(PastRunTree(prog) == wholeSei) << "every past-run file as the import wrote it";
    EXPECT_EQ(ReadBytes(ProcessedDaysPath(prog, "2019")), listWhole);
    EXPECT_EQ(ReadBytes(prog / kCandidateSetFileName), setLine + "\r\n");
    EXPECT_TRUE(CheckStoredFiles(prog).whole());
    fs::remove_all(prog);
  }
  EXPECT_GT(finishedAt, 5) << "a repair of this many kinds has several steps";
  std::cout << "the repair went through when stopped before step " << finishedAt << '\n';
}

// ---- damage the check must see ----------------------------------------------------------------

namespace {

// The first entry file of the latest day, the horse ID of its first runner.
struct FirstRunner {
  fs::path entryFile;
  std::string horseId;
};
FirstRunner FirstRunnerOf(const fs::path& prog, const std::string& dayName) {
  for (const auto& e : fs::directory_iterator(LocateProgramFolders(prog).data)) {
    if (!PathToCp932(e.path().filename()).starts_with(dayName) || e.path().extension() != ".jvSEr") continue;
    std::string grid = ReadBytes(e.path());
    return {e.path(), grid.substr(30, 10)};
  }
  return {};
}

void SetHorseNumber(const fs::path& entryFile, const std::string& number) {
  std::string grid = ReadBytes(entryFile);
  grid.replace(28, 2, number);  // SE 29-30 of the first slot
  ASSERT_TRUE(WriteFileAtomic(entryFile, grid));
}

}  // namespace

// Each kind of damage the framing of a file does not show — a stored folder that is a file, an
// empty race file, a horse number that is not its slot's, a deleted past-run or prediction file,
// a day file kept aside by a repair and never brought back — is named by the check (which exits
// 1), and the SQLite export that meets it names the file and fails.
TEST(StoreRepair, TheCheckSeesDamageTheFramingDoesNotShow) {
  TempDir dir;
  const sim::Date first{2024, 3, 30}, last{2024, 4, 7};
  test::SimulatedFeed feed(first, last, nullptr);
  const fs::path pristine = feed.folder.path() / "pristine", out = dir / "out.txt", err = dir / "err.txt";
  ASSERT_EQ(test::ImportFeed(feed.feed, pristine, feed.now, feed.from), AccumulatedImport::Outcome::Completed);
  const std::string lastDay = ListDays(LocateProgramFolders(pristine).data).front();
  const std::string cli = Quote(kBin / "src/cli/korvane2-cli") + " --home ";
  ASSERT_EQ(RunProgram(cli + Quote(pristine) + " analyse " + DateOfDayName(lastDay), out, err), 0) << ReadAll(err);
  ASSERT_EQ(RunProgram(cli + Quote(pristine) + " check", out, err), 0) << ReadAll(out);
  const FirstRunner runner = FirstRunnerOf(pristine, lastDay);
  ASSERT_TRUE(IsHorseId(runner.horseId));

  struct Case {
    std::string name;
    std::function<void(const fs::path& prog)> damage;
    std::string reported;  // in the check's report
    bool exportFails;      // the SQLite export names the damage and fails
    bool loadWarns;        // load DAY names the line it leaves out
  };
  const std::string year = runner.horseId.substr(0, 4);
  const fs::path entryName = runner.entryFile.filename();
  const std::vector<Case> cases = {
      {"a birth-year folder replaced by a file",
       [&](const fs::path& prog) {
         fs::remove_all(PastRunFolder(prog) / year);
         ASSERT_TRUE(WriteFileAtomic(PastRunFolder(prog) / year, "x"));
       },
       "フォルダーのはずがファイルです", true, false},
      {"an empty race file",
       [&](const fs::path& prog) { ASSERT_TRUE(WriteFileAtomic(DataFilePath(prog, lastDay + J(".jvRA")), "")); },
       "空のファイルです", true, false},
      {"horse number X9", [&](const fs::path& prog) { SetHorseNumber(LocateProgramFolders(prog).data / entryName, "X9"); },
       "行目の馬番がX9です", false, true},
      {"horse number 00", [&](const fs::path& prog) { SetHorseNumber(LocateProgramFolders(prog).data / entryName, "00"); },
       "行目の馬番が00です", false, true},
      {"horse number 19", [&](const fs::path& prog) { SetHorseNumber(LocateProgramFolders(prog).data / entryName, "19"); },
       "行目の馬番が19です", false, true},
      {"a deleted past-run file", [&](const fs::path& prog) { fs::remove(PastRunPath(prog, runner.horseId)); },
       "過去走ファイルがありません", false, false},
      {"a deleted prediction file", [&](const fs::path& prog) { fs::remove(PredictionPath(prog, runner.horseId)); },
       "予想ファイルがありません", false, false},
      {"a day file kept aside and not brought back",
       [&](const fs::path& prog) {
         ASSERT_TRUE(MoveToDamaged(prog, DataFilePath(prog, lastDay + J(".jvHR")), "20240420-100000"));
       },
       "退避した開催日ファイルが戻っていません", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path prog = feed.folder.path() / "case";
    fs::remove_all(prog);
    fs::copy(pristine, prog, fs::copy_options::recursive);
    c.damage(prog);
    EXPECT_EQ(RunProgram(cli + Quote(prog) + " check", out, err), 1);
    EXPECT_NE(ReadAll(out).find(c.reported), std::string::npos) << ReadAll(out);
#ifdef KORVANE_SQLITE
    const int exported = RunProgram(cli + Quote(prog) + " export-sqlite " + Quote(dir / "x.db"), out, err);
    if (c.exportFails) {
      EXPECT_EQ(exported, 1);
      EXPECT_NE(ReadAll(err).find("left out"), std::string::npos) << ReadAll(err);
    }
#endif
    if (c.loadWarns) {
      RunProgram(cli + Quote(prog) + " load " + DateOfDayName(lastDay), out, err);
      EXPECT_NE(ReadAll(err).find("馬番が不正な出走馬のレースを読み飛ばしました"), std::string::npos) << ReadAll(err);
      EXPECT_NE(ReadAll(err).find(PathToUtf8(entryName)), std::string::npos) << ReadAll(err);
    }
  }
}
