// A tick of the race day's timers delivered inside each read loop of the workbench's JV-Link — the
// accumulated import (as the import dialog runs it), one race's odds (速報ｵｯｽﾞ), the odds history,
// the results (結果情報) and the start-time changes (変更情報) — at a moment when the timers would
// fetch. The component refuses a second open while a cycle is open, so the tick must open
// nothing; what it would have fetched follows at the next tick, nobody is told of a refused open,
// and the interrupted read stores exactly what it stores when no tick comes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>

#include "Feed.h"
#include "ImportedFeed.h"
#include "RecordingPorts.h"
#include "SimulatedPastRuns.h"
#include "app/ErrorLog.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/JVData_Structure.h"
#include "jvlink/ReplayJVLink.h"
#include "text/Field.h"
#include "workbench/AccumulatedImport.h"
#include "workbench/LiveDay.h"
#include "workbench/Workbench.h"

using namespace kv;
using namespace kv::test;

namespace {

constexpr const char* kToday = "20240427";  // a Saturday, live in the feed
const DateTime kCardMoment{2024, 4, 27, 8, 0, 0, 0};  // the day's card is in, no race run yet
const DateTime kFrom{2024, 4, 1, 0, 0, 0, 0};          // set-up data from before the first day
const DateTime kNoon{2024, 4, 27, 12, 0, 0, 0};        // results and changes published by then

// A week of history and today live, imported as of the morning into a template program folder.
struct World {
  ScratchFolder folder;
  fs::path feed = folder.path() / "feed";
  fs::path prog = folder.path() / "template";

  World() {
    sim::FeedOptions o;
    o.out = feed.string();
    o.seed = 7;
    o.from = sim::Date{2024, 4, 20};
    o.to = sim::Date{2024, 4, 26};
    o.hasToday = true;
    o.today = sim::Date{2024, 4, 27};
    o.recentWeeks = 1;
    sim::FeedStats stats;
    std::string error;
    if (!sim::GenerateFeed(o, stats, error)) throw std::runtime_error(error);
    if (ImportFeed(feed, prog, kCardMoment, kFrom) != AccumulatedImport::Outcome::Completed)
      throw std::runtime_error("the template import failed");
  }
};

const World& TheWorld() {
  static const World world;
  return world;
}

// Passes every call on and notes each open and close with its answer. While armed with a data
// dataspec, the first message pump inside the first cycle opened for it delivers one tick of the
// live timers, as the window's timer fires while a read loop lets messages run.
class TickingJVLink : public JVLink {
 public:
  struct Call {
    std::string op, dataspec, key;
    int code;
    bool operator==(const Call&) const = default;
    friend void PrintTo(const Call& c, std::ostream* os) {
      *os << c.op << " " << c.dataspec << " " << c.key << " = " << c.code;
    }
  };
  explicit TickingJVLink(JVLink& inner) : inner_(inner) {}

  std::vector<Call> cycles;                  // JVOpen, JVRTOpen and JVClose, in order
  std::vector<Call> openedWhileOpen;         // opens tried while a cycle was open
  std::string armed;                         // the dataspec whose read loop gets the tick
  size_t tickedAfter = std::string::npos;    // cycles noted when the tick came (npos: none)

  void Pump(LiveTimers& timers) {
    if (armed.empty() || !open_ || dataspec_ != armed || tickedAfter != std::string::npos) return;
    tickedAfter = cycles.size();
    timers.Tick();
  }

  bool Available() const override { return inner_.Available(); }
  int JVInit(const std::string& sid) override { return inner_.JVInit(sid); }
  std::string Version() const override { return inner_.Version(); }
  int JVSetUIProperties() override { return inner_.JVSetUIProperties(); }
  JVOpenResult JVOpen(const std::string& dataspec, const std::string& fromTime, int option) override {
    const JVOpenResult r = inner_.JVOpen(dataspec, fromTime, option);
    Opened({"JVOpen", dataspec, fromTime, r.code});
    return r;
  }
  int JVStatus() override { return inner_.JVStatus(); }
  JVReadResult JVRead(int bufferSize) override { return inner_.JVRead(bufferSize); }
  int JVRTOpen(const std::string& dataspec, const std::string& key) override {
    const int code = inner_.JVRTOpen(dataspec, key);
    Opened({"JVRTOpen", dataspec, key, code});
    return code;
  }
  void JVCancel() override { inner_.JVCancel(); }
  int JVClose() override {
    const int code = inner_.JVClose();
    cycles.push_back({"JVClose", {}, {}, code});
    open_ = false;
    return code;
  }

 private:
  void Opened(const Call& c) {
    cycles.push_back(c);
    if (open_) {
      openedWhileOpen.push_back(c);
      return;
    }
    open_ = c.code == 0;
    dataspec_ = c.dataspec;
  }
  JVLink& inner_;
  bool open_ = false;
  std::string dataspec_;
};

bool CopyTemplate(const fs::path& to) {
  fs::copy(TheWorld().prog, to, fs::copy_options::recursive);
  return true;
}

// What the user was told: messages, status lines and beeps, in order (the progress window aside,
// whose steps depend on how the threads of the all-race run meet).
std::vector<std::string> Told(const RecordingUi& ui) {
  std::vector<std::string> told;
  for (const RecordingUi::Event& e : ui.events)
    if (e.kind == RecordingUi::Kind::Info || e.kind == RecordingUi::Kind::Warning ||
        e.kind == RecordingUi::Kind::Plain || e.kind == RecordingUi::Kind::Ask ||
        e.kind == RecordingUi::Kind::Status || e.kind == RecordingUi::Kind::Beep)
      told.push_back(std::to_string(static_cast<int>(e.kind)) + " " + e.text);
  return told;
}

// Every file below root, by its path relative to root, with its bytes (root's own path, which the
// error log's start-up lines name, replaced by "PROG").
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string bytes;
    EXPECT_TRUE(ReadFile(e.path(), bytes)) << e.path();
    const std::string rootText = PathToUtf8(root);
    for (size_t p = bytes.find(rootText); p != std::string::npos; p = bytes.find(rootText, p + 4))
      bytes.replace(p, rootText.size(), "PROG");
    files[PathToUtf8(fs::relative(e.path(), root))] = bytes;
  }
  return files;
}

// A copy of the template with today loaded at noon and the timers' first tick made; the clock
// then set to the moment the first race due from 12:10 on is fetched, 10 minutes or more after
// that tick: its odds, the odds history, the results and the changes are all due.
struct LiveRun {
  ScratchFolder folder;
  fs::path prog = folder.path() / "prog";
  bool copied = CopyTemplate(prog);
  RecordingUi ui;
  SetClock clock{kNoon};
  ReplayJVLink replay{TheWorld().feed.string(), clock};
  TickingJVLink jv{replay};
  RecordingDesktop desktop;
  Workbench wb{prog, ui, clock, jv, desktop};
  LiveTimers timers{wb, clock};
  std::string dueKey;  // the race key of the race due at that moment

  LiveRun() {
    EXPECT_TRUE(wb.Start());
    wb.OnShown();
    wb.LoadDay(DayNameFromDate(kToday));
    EXPECT_FALSE(wb.RaceList().empty());
    wb.SelectRace(static_cast<int>(wb.RaceList().size()) - 1);  // the last race: odds published all morning
    timers.Tick();
    const RaceDayModel& day = *wb.Day();
    std::string due = "999999";
    for (int slot : wb.RaceSlots()) {
      const std::string at = day.OutData(slot).OddsGetTime;
      if (at >= "121000" && at < due) {
        due = at;
        dueKey = std::string(Fld(day.Race(slot), kHdr_RaceKey));
      }
    }
    EXPECT_FALSE(dueKey.empty());
    clock.Set(2024, 4, 27, FldInt(due, 1, 2), FldInt(due, 3, 2), FldInt(due, 5, 2));
    ui.onProcessMessages = [this] { jv.Pump(timers); };
  }
};

struct ReadLoop {
  const char* name;
  std::string dataspec;  // the dataspec of the cycle the tick comes in
  std::function<void(LiveRun&)> start;
  // The fetches the tick would have made that are still to come once the loop has ended (a
  // fetch the same tick had made before the loop is not made twice).
  std::vector<std::string> following;
};

void ImportAsTheDialogDoes(LiveRun& r) {
  AccumulatedImport imp(r.wb.GetSettings(), r.wb.Ui(), r.wb.GetClock(), r.wb.JV());
  imp.Open();
  imp.SetSetupData(true);
  imp.SetFromDate(kFrom);
  imp.Start();
  while (imp.PollTimerRunning()) imp.PollStatus();
  EXPECT_EQ(imp.GetOutcome(), AccumulatedImport::Outcome::Completed);
}

TEST(TickInsideReadLoop, OpensNothingLosesNothingAndLeavesTheReadAsItWas) {
  const std::vector<ReadLoop> loops = {
      {"accumulated import", "RACEDIFN", ImportAsTheDialogDoes, {"0B30", "0B31", "0B12", "0B14"}},
      {"one race's odds", "0B30", [](LiveRun& r) { r.wb.Live().FetchSelectedRaceOdds(); }, {"0B30", "0B31", "0B12", "0B14"}},
      // The odds history comes from the timers' own tick, after that tick's odds fetch.
      {"odds history", "0B31", [](LiveRun& r) { r.timers.Tick(); }, {"0B12", "0B14"}},
      {"results", "0B12", [](LiveRun& r) { r.wb.Live().FetchResults(); }, {"0B30", "0B31", "0B12", "0B14"}},
      {"start-time changes", "0B14", [](LiveRun& r) { r.wb.Live().FetchChangeInfo(); }, {"0B30", "0B31", "0B12", "0B14"}},
  };
  for (const ReadLoop& loop : loops) {
    SCOPED_TRACE(loop.name);
    LiveRun plain, ticked;
    ASSERT_EQ(plain.dueKey, ticked.dueKey);
    ticked.jv.armed = loop.dataspec;
    for (LiveRun* r : {&plain, &ticked}) {
      loop.start(*r);
      r->jv.armed.clear();
      r->clock.Advance(1);
      r->timers.Tick();
    }

    ASSERT_NE(ticked.jv.tickedAfter, std::string::npos) << "no tick came inside the read loop";
    EXPECT_TRUE(ticked.jv.openedWhileOpen.empty()) << ticked.jv.openedWhileOpen.front().dataspec;
    // What the tick was due to fetch is fetched once its cycle is closed, and opens as it should.
    for (const std::string& dataspec : loop.following) {
      bool fetched = false;
      for (size_t i = ticked.jv.tickedAfter; i < ticked.jv.cycles.size(); ++i) {
        const TickingJVLink::Call& c = ticked.jv.cycles[i];
        fetched |= c.op == "JVRTOpen" && c.dataspec == dataspec && c.code == 0 &&
                   (dataspec != "0B30" || c.key == ticked.dueKey);
      }
      EXPECT_TRUE(fetched) << dataspec << " not fetched after the read loop";
    }
    // Nobody told of a refused open, nor was it logged.
    for (const std::string& told : Told(ticked.ui)) EXPECT_EQ(told.find("-202"), std::string::npos) << told;
    std::string log;
    EXPECT_TRUE(ReadFile(ErrorLogPath(ticked.prog), log));
    EXPECT_EQ(log.find("-202"), std::string::npos);
    // The same cycles with the same answers, the same messages and the same stored files (the
    // error log among them) as without the tick.
    EXPECT_EQ(ticked.jv.cycles, plain.jv.cycles);
    EXPECT_EQ(Told(ticked.ui), Told(plain.ui));
    const auto withTick = Tree(ticked.prog), without = Tree(plain.prog);
    EXPECT_FALSE(without.empty());
    for (const auto& [name, bytes] : without) {
      const auto it = withTick.find(name);
      EXPECT_TRUE(it != withTick.end() && it->second == bytes) << name << " differs after the tick";
    }
    for (const auto& [name, bytes] : withTick) EXPECT_TRUE(without.count(name)) << name << " only after the tick";
  }
}

}  // namespace
