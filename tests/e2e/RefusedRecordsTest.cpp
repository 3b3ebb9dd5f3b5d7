// Records the store refuses, through the command line on a replay feed: the import fails, names
// them, keeps "LastTime", and a rerun after the feed is put right reads them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ProgramRun.h"
#include "TempDir.h"
#include "app/Settings.h"
#include "text/Cp932.h"

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

namespace {


std::string LastTime(const fs::path& prog) {
  Settings s(prog);
  EXPECT_TRUE(s.Load());
  return s.GetText("JvDataGet", "LastTime");
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

}  // namespace

TEST(RefusedRecords, ImportFailsNamesThemKeepsLastTimeAndTheRerunReadsThemAgain) {
  ASSERT_TRUE(fs::exists(kCli)) << kCli << " is not built";
  TempDir dir;
  const fs::path feed = dir / "feed", prog = dir / "prog", out = dir / "out.txt", err = dir / "err.txt";
  ASSERT_EQ(RunProgram(Quote(kJvsim) + " --out " + Quote(feed) + " --seed 3 --from 2024-04-13 --to 2024-04-21",
                       out, err),
            0)
      << ReadAll(err);
  // The newest race file loses ten bytes of its first record (its CR LF kept).
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(feed / "RACEDIFN"))
    if (e.path().filename().string().ends_with("RACE.jvd")) files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  const fs::path bad = *std::max_element(files.begin(), files.end());
  const std::string good = ReadAll(bad);
  const size_t end = good.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  Write(bad, good.substr(0, end - 10) + good.substr(end));
  const std::string kind = good.substr(0, 2);

  fs::create_directories(prog);
  Write(prog / "Korvane2.ini", "[JvDataGet]\r\nLastTime=2024/04/01 00:00:00\r\n");
  const std::string import = Quote(kCli) + " --home " + Quote(prog) + " import --feed " + Quote(feed);
  for (int run = 0; run < 2; ++run) {  // the rerun refuses the same record: it was read again
    EXPECT_EQ(RunProgram(import, out, err), 1) << run << ReadAll(out) << ReadAll(err);
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find("取込めないレコードが1件ありました。"), std::string::npos) << said;
    EXPECT_NE(said.find(kind + " " + bad.filename().string() + " " + kind + "レコードの長さが不正です"),
              std::string::npos)
        << said;
    EXPECT_EQ(LastTime(prog), "2024/04/01 00:00:00") << run;
    EXPECT_NE(ToUtf8(ReadAll(prog / "ErrorLog.txt")).find(bad.filename().string()), std::string::npos);
  }

  Write(bad, good);
  EXPECT_EQ(RunProgram(import, out, err), 0) << ReadAll(err);
  EXPECT_EQ(ReadAll(err).find("取込めない"), std::string::npos) << ReadAll(err);
  EXPECT_NE(LastTime(prog), "2024/04/01 00:00:00");
}
