// The commands that write the store, run at once on one program folder, and output paths that
// lead into the store: nothing a command writes replaces what another wrote, and no output file
// replaces a stored one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ImportedFeed.h"
#include "ProgramRun.h"
#include "app/Files.h"
#include "app/ProgramFolders.h"
#include "app/Settings.h"
#include "bets/CandidateSets.h"
#include "compare/PastRunFile.h"
#include "compare/UnprocessedDays.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/JVData_Structure.h"
#include "jvlink/RecordFile.h"
#include "text/Cp932.h"
#include "text/Field.h"

using namespace kv;
using namespace kv::test;

namespace {


// korvane2-cli --home prog with args, started (not waited for); output into the two files.
pid_t StartCli(const fs::path& prog, const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  std::vector<std::string> all = {kCli.string(), "--home", prog.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The prediction files and processed-days lists of a program folder: path -> bytes.
std::map<std::string, std::string> Predictions(const fs::path& prog) {
  std::map<std::string, std::string> out;
  for (const auto& [path, bytes] : FileTree(prog))
    if (path.ends_with(".yos") || path.starts_with("yosowriten")) out[path] = bytes;
  return out;
}

void ClearPredictions(const fs::path& prog) {
  for (const auto& entry : Predictions(prog)) fs::remove(prog / entry.first);
}

// The horses of a day's entry files.
std::set<std::string> Runners(const fs::path& prog, const std::string& date) {
  std::set<std::string> ids;
  for (const auto& f : fs::directory_iterator(LocateProgramFolders(prog).data)) {
    const std::string name = PathToCp932(f.path().filename());
    if (!name.starts_with(DayNameFromDate(date)) || f.path().extension() != ".jvSEr") continue;
    const RecordFile grid = RecordFile::ReadType(f.path(), "SE");
    for (size_t n = 0; n < grid.size(); ++n)
      if (IsHorseId(Fld(grid.Line(n), kSE_HorseId))) ids.emplace(Fld(grid.Line(n), kSE_HorseId));
  }
  return ids;
}

// A small simulated world imported once for the tests of this file.
struct World {
  test::SimulatedFeed feed{sim::Date{2024, 3, 2}, sim::Date{2024, 4, 7}, nullptr};
  fs::path prog = feed.folder.path() / "prog";
  World() {
    if (ImportFeed(feed.feed, prog, feed.now, feed.from) != AccumulatedImport::Outcome::Completed)
      throw std::runtime_error("import failed");
  }
};

World& SharedWorld() {
  static World world;
  return world;
}

}  // namespace

// analyse of one day and bets of another at the same time, twenty times over: the horses that
// run on both days keep the lines of both in their prediction files. Whichever command comes
// second waits for the first (bets, saying so) or stops without writing anything (analyse, which
// refuses a busy folder); the files are then exactly those of the commands that went through,
// run one after the other.
TEST(StoreWriters, AnalyseAndBetsAtOnceKeepEveryPredictionLine) {
  ASSERT_TRUE(fs::exists(kCli)) << kCli << " is not built";
  World& w = SharedWorld();
  const fs::path& prog = w.prog;
  const fs::path dir = w.feed.folder.path();
  // Two race days a week or more apart with the most horses in common.
  std::vector<std::string> days;
  for (const std::string& d : ListDays(LocateProgramFolders(prog).data)) days.push_back(DateOfDayName(d));
  ASSERT_GE(days.size(), 4u);
  std::string d1, d2;
  size_t shared = 0;
  for (size_t i = 0; i < days.size(); ++i)
    for (size_t j = i + 2; j < days.size(); ++j) {
      const std::set<std::string> a = Runners(prog, days[i]), b = Runners(prog, days[j]);
      size_t n = 0;
      for (const std::string& id : a) n += b.count(id);
      if (n > shared) shared = n, d1 = days[i], d2 = days[j];
    }
  ASSERT_GT(shared, 10u) << "the two days share horses";

  // What the commands write when they run one after the other.
  ClearPredictions(prog);
  const fs::path out = dir / "out.txt", err = dir / "err.txt", out2 = dir / "out2.txt", err2 = dir / "err2.txt";
  ASSERT_EQ(Wait(StartCli(prog, {"bets", d2, "1"}, out, err)), 0) << ReadAll(err);
  const std::map<std::string, std::string> betsAlone = Predictions(prog);
  ASSERT_EQ(Wait(StartCli(prog, {"analyse", d1}, out, err)), 0) << ReadAll(err);
  const std::map<std::string, std::string> both = Predictions(prog);
  ASSERT_NE(both, betsAlone);

  int bothWent = 0, betsWaited = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ClearPredictions(prog);
    // Started in turns, one first and then the other.
    pid_t analyse, bets;
    if (round % 2 == 0) {
      analyse = StartCli(prog, {"analyse", d1}, out, err);
      bets = StartCli(prog, {"bets", d2, "1"}, out2, err2);
    } else {
      bets = StartCli(prog, {"bets", d2, "1"}, out2, err2);
      analyse = StartCli(prog, {"analyse", d1}, out, err);
    }
    const int analysed = Wait(analyse), betted = Wait(bets);
    ASSERT_EQ(betted, 0) << ReadAll(err2);
    betsWaited += ReadAll(err2).find("waiting for it to finish") != std::string::npos;
    if (analysed == 0) {
      ++bothWent;
      EXPECT_TRUE(Predictions(prog) == both) << "a horse of both days lost one of its lines";
    } else {
      ASSERT_EQ(analysed, 1);
      EXPECT_NE(ReadAll(err).find("別のデータ取込が実行中です。"), std::string::npos) << ReadAll(err);
      EXPECT_TRUE(Predictions(prog) == betsAlone) << "the refused analysis wrote nothing";
    }
  }
  EXPECT_GT(bothWent, 0);
  std::cout << "both went through " << bothWent << " of 20 times; bets waited " << betsWaited << " times\n";
}

// An output file the user names that would land on a stored file — directly, with other letter
// case, through a symbolic link to a folder or to a file — is refused before anything is
// written: exit 2, a message naming it, the stored file unchanged.
TEST(StoreWriters, OutputPathsIntoTheStoreAreRefused) {
  ASSERT_TRUE(fs::exists(kCli)) << kCli << " is not built";
  World& w = SharedWorld();
  const fs::path& prog = w.prog;
  const fs::path dir = w.feed.folder.path() / "links";
  fs::create_directories(dir);
  const std::string day = DateOfDayName(ListDays(LocateProgramFolders(prog).data).front());
  const fs::path raceFile = DataFilePath(prog, DayNameFromDate(day) + J(".jvRA"));
  ASSERT_TRUE(WriteFileAtomic(prog / kCandidateSetFileName, DefaultSetLines()[0] + "\r\n"));
  fs::create_directory_symlink(LocateProgramFolders(prog).data, dir / "to-data");
  fs::create_symlink(prog / "Korvane2.ini", dir / "to-ini");
  ASSERT_TRUE(WriteFileAtomic(prog / "Korvane2.ini", "[AllRace]\r\nExecComp=0\r\n"));
  const std::string raceName = PathToUtf8(raceFile.filename());

  struct Case {
    std::vector<std::string> args;
    fs::path stored;  // the stored file the output would have replaced
  };
  const std::string upperData = (prog / "data" / raceName).string();
  const std::vector<Case> cases = {
#ifdef KORVANE_SQLITE
      {{"export-sqlite", PathToUtf8(raceFile)}, raceFile},
      {{"export-sqlite", (dir / "to-data" / raceName).string()}, raceFile},
#endif
      {{"backtest", "--from", day, "--to", day, "--csv", (prog / "Korvane2.ini").string()}, prog / "Korvane2.ini"},
      {{"backtest", "--from", day, "--to", day, "--csv", (prog / "KORVANE2.INI").string()}, prog / "Korvane2.ini"},
      {{"backtest", "--from", day, "--to", day, "--csv", (dir / "to-ini").string()}, prog / "Korvane2.ini"},
      {{"export", "ptr", day, "--out", upperData}, raceFile},
      {{"export", "ptr", day, "--out", (prog / "SEI" / "x.csv").string()}, {}},
      {{"export", "ptr", day, "--out", (prog / "yosowriten2024.txt").string()}, {}},
#ifdef KORVANE_PRINT
      {{"print", day, "--pdf", (prog / kCandidateSetFileName).string()}, prog / kCandidateSetFileName},
#endif
  };
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const std::string before = c.stored.empty() ? std::string() : ReadAll(c.stored);
    EXPECT_EQ(Wait(StartCli(prog, c.args, out, err)), 2);
    EXPECT_NE(ReadAll(err).find("refused: "), std::string::npos) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find("stored files"), std::string::npos) << ReadAll(err);
    if (!c.stored.empty()) {
      EXPECT_EQ(ReadAll(c.stored), before);
    }
  }
  EXPECT_FALSE(fs::exists(prog / "SEI" / "x.csv"));

  // Beside the store, in the program folder's CSV folder or elsewhere, the same outputs are written.
  EXPECT_EQ(Wait(StartCli(prog, {"export", "ptr", day, "--out", (prog / "CSV" / "x.csv").string()}, out, err)), 0)
      << ReadAll(err);
  EXPECT_EQ(Wait(StartCli(prog, {"export", "ptr", day, "--out", (dir / "x.csv").string()}, out, err)), 0)
      << ReadAll(err);
}
