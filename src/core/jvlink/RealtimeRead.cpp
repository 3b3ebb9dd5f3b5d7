#include "jvlink/RealtimeRead.h"

#include "app/ErrorLog.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/JVData_Structure.h"
#include "jvlink/ResultMessage.h"
#include "text/Cp932.h"
#include "text/Field.h"
#include "vocab/KeibaFunc.h"

namespace kv {

namespace {

constexpr int kNothingNewer = -1;  // JVRTOpen: nothing (newer) to read

void Log(const RealtimeContext& ctx, std::string_view message) {
  // A log that cannot be written must not stop a race day: the message is on the screen or in
  // the caller's result already.
  (void)AppendErrorLog(ErrorLogPath(ctx.progDir), ctx.clock.Now(), message);
}

// Shown on the status line with a beep and appended to the error log (the odds fetch's way).
void ShowAndLog(const RealtimeContext& ctx, const std::string& message) {
  ctx.ui.Beep();
  ctx.ui.Status(message);
  Log(ctx, message);
}

bool Cancelled(const RealtimeContext& ctx) { return ctx.cancelled && ctx.cancelled(); }

// The stored form of an odds record: without its CR LF, data kind and creation date zeroed.
std::string StoredOddsLine(std::string_view record) {
  std::string line(record);
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
  PutFld(line, kHdr_KindAndMakeDate.pos, kHdr_KindAndMakeDate.len, "000000000");
  return line;
}

// Closing of the odds read cycle: JVClose and the normal cursor; a failure is beeped, shown and
// logged.
int CloseOdds(const RealtimeContext& ctx) {
  const int r = ctx.jv.JVClose();
  ctx.ui.BusyCursor(false);
  if (r != 0) ShowAndLog(ctx, JVCallMessage(ctx.jv, "JVClose", r));
  return r;
}

constexpr size_t kRefusedNamed = 5;

// The records one fetch's store refused: each logged with its file, the first few kept for the
// summary.
class Refusals {
 public:
  void Note(const RealtimeContext& ctx, std::string_view record, const StoreResult& s, const std::string& file,
            std::string_view logPrefix = {}) {
    ++count_;
    Log(ctx, std::string(logPrefix) + s.message + (file.empty() ? std::string() : J("：") + file));
    if (named_.size() < kRefusedNamed)
      named_.push_back(std::string(record.substr(0, std::min<size_t>(record.size(), 2))) + " " + file + " " + s.message);
  }
  int Count() const { return count_; }
  // "取込めないレコードが3件ありました：SE f.txt …／…", or empty when none.
  std::string Summary() const {
    if (count_ == 0) return {};
    std::string text = J("取込めないレコードが") + std::to_string(count_) + J("件ありました：");
    for (size_t i = 0; i < named_.size(); ++i) text += (i ? J("／") : std::string()) + named_[i];
    if (static_cast<size_t>(count_) > named_.size())
      text += J("／ほか") + std::to_string(count_ - static_cast<int>(named_.size())) + J("件");
    return text;
  }

 private:
  int count_ = 0;
  std::vector<std::string> named_;
};

// A store outcome that ends the loop: a file that cannot be written or is damaged. A malformed
// record is noted (after logPrefix, which names the race of an odds fetch) and skipped.
bool StoreFailed(const RealtimeContext& ctx, const StoreResult& s, std::string& failure, bool show,
                 Refusals* refusals = nullptr, std::string_view record = {}, const std::string& file = {},
                 std::string_view logPrefix = {}) {
  if (s.outcome == StoreOutcome::Rejected) {
    if (refusals) refusals->Note(ctx, record, s, file, logPrefix);
    else Log(ctx, std::string(logPrefix) + s.message);
    return false;
  }
  if (s.outcome != StoreOutcome::Failed) return false;
  failure = s.message;
  if (show) {
    ShowAndLog(ctx, s.message);
  } else {
    ctx.ui.Beep();
    Log(ctx, s.message);
  }
  return true;
}

}  // namespace

std::string RaceKeyLabel(std::string_view raceKey) {
  if (raceKey.size() < 16) return {};
  std::string race(raceKey.substr(14, 2));
  if (race[0] == '0') race[0] = ' ';
  return VenueName(raceKey.substr(8, 2)) + race;
}

OddsFetchResult FetchRaceOdds(const RealtimeContext& ctx, std::string_view raceKey, OddsFetchMode mode) {
  OddsFetchResult res;
  const std::string race = RaceKeyLabel(raceKey);
  const bool manual = mode == OddsFetchMode::Manual;
  ctx.ui.Status(race + (manual ? J("オッズ取得中") : J("R ｵｯｽﾞ取得中")));

  res.openCode = ctx.jv.JVRTOpen("0B30", std::string(raceKey));
  if (res.openCode != 0) {
    const std::string prefix = manual ? race + J("R:ｵｯｽﾞ取得エラー：") : race + "R:";
    ShowAndLog(ctx, prefix + JVCallMessage(ctx.jv, "JVRTOpen", res.openCode));
  } else {
    DayFileStore store(ctx.progDir);
    Refusals refusals;
    for (;;) {
      ctx.ui.ProcessMessages();
      if (Cancelled(ctx)) {
        res.cancelled = true;
        break;
      }
      const JVReadResult rd = ctx.jv.JVRead(kOddsReadBuffer);
      if (rd.code > 0) {
        const StoreResult s = store.Store(StoreWriter::RealtimeOdds, rd.record);
        if (s.stored()) res.storedLines.push_back(StoredOddsLine(rd.record));
        if (s.outcome == StoreOutcome::Rejected) res.refusedTypes.emplace_back(rd.record.substr(0, std::min<size_t>(2, rd.record.size())));
        if (StoreFailed(ctx, s, res.failure, true, &refusals, rd.record, rd.fileName, race + "R:")) break;
      } else if (rd.code == 0) {
        break;
      } else if (rd.code < -3) {
        res.readCode = rd.code;
        ShowAndLog(ctx, JVCallMessage(ctx.jv, "JVRead", rd.code));
        break;
      }
      // -1, -2, -3: go on
    }
    if (res.failure.empty()) {
      const StoreResult f = store.Flush();
      (void)StoreFailed(ctx, f, res.failure, true);
    }
    res.refused = refusals.Count();
    if (res.refused > 0) ShowAndLog(ctx, race + "R:" + refusals.Summary());
  }
  res.closeCode = CloseOdds(ctx);

  ctx.ui.Status({});
  (void)CloseOdds(ctx);
  return res;
}

OddsFetchResult FetchWinPlaceOdds(const RealtimeContext& ctx, std::string_view raceKey) {
  OddsFetchResult res;
  const std::string prefix = RaceKeyLabel(raceKey) + J("R:ｵｯｽﾞ推移取得エラー：");
  res.openCode = ctx.jv.JVRTOpen("0B31", std::string(raceKey));
  if (res.openCode == kNothingNewer) {
    // No odds of the race published yet: nothing to keep and nothing gone wrong.
  } else if (res.openCode != 0) {
    Log(ctx, prefix + JVResultMessage("JVRTOpen", res.openCode));
  } else {
    for (;;) {
      ctx.ui.ProcessMessages();
      if (Cancelled(ctx)) {
        res.cancelled = true;
        break;
      }
      const JVReadResult rd = ctx.jv.JVRead(kOddsReadBuffer);
      if (rd.code > 0) {
        if (Fld(rd.record, kHdr_RecordType.pos, kHdr_RecordType.len) != "O1") continue;
        // A record cut short (or run on) or of another race is not kept: its odds are missing.
        std::string refused;
        if (rd.record.size() != static_cast<size_t>(kRecLenO1) || rd.record.compare(rd.record.size() - 2, 2, "\r\n") != 0)
          refused = J("O1レコードの長さが不正です（") + std::to_string(rd.record.size()) + J("バイト、正しくはCR LF込みで") +
                    std::to_string(kRecLenO1) + J("バイト）");
        else if (Fld(rd.record, kHdr_RaceKey) != raceKey)
          refused = J("O1レコードのレースキーが違います（") + std::string(Fld(rd.record, kHdr_RaceKey)) + J("）");
        if (!refused.empty()) {
          res.refusedTypes.emplace_back("O1");
          Log(ctx, prefix + refused);
          continue;
        }
        res.storedLines.push_back(StoredOddsLine(rd.record));
      } else if (rd.code == 0) {
        break;
      } else if (rd.code < -3) {
        res.readCode = rd.code;
        Log(ctx, prefix + JVResultMessage("JVRead", rd.code));
        break;
      }
    }
  }
  // Closed whatever the open answered, as every read cycle is; only a cycle that opened reports it.
  const int close = ctx.jv.JVClose();
  if (res.openCode == 0) {
    res.closeCode = close;
    if (close != 0) Log(ctx, prefix + JVResultMessage("JVClose", close));
  }
  return res;
}

ResultsFetchResult FetchDayResults(const RealtimeContext& ctx, std::string_view date) {
  ResultsFetchResult res;
  res.openCode = ctx.jv.JVRTOpen("0B12", std::string(date));
  if (res.openCode == kNothingNewer) {
    // No results published yet (the timer asks every few minutes from before the first race):
    // nothing to store and nothing gone wrong.
  } else if (res.openCode != 0) {
    ctx.ui.Beep();
    Log(ctx, JVCallMessage(ctx.jv, "JVRTOpen", res.openCode));
  } else {
    DayFileStore store(ctx.progDir);
    Refusals refusals;
    for (;;) {
      ctx.ui.ProcessMessages();
      if (Cancelled(ctx)) {
        res.cancelled = true;
        break;
      }
      const JVReadResult rd = ctx.jv.JVRead(kResultsReadBuffer);
      if (rd.code > 0) {
        const StoreResult s = store.Store(StoreWriter::RealtimeResults, rd.record);
        res.stored += s.stored();
        if (StoreFailed(ctx, s, res.failure, false, &refusals, rd.record, rd.fileName)) break;
      } else if (rd.code == 0) {
        break;
      } else if (rd.code < -3) {
        res.readCode = rd.code;
        Log(ctx, JVCallMessage(ctx.jv, "JVRead", rd.code));
        break;
      }
    }
    if (res.failure.empty()) {
      const StoreResult f = store.Flush();
      (void)StoreFailed(ctx, f, res.failure, false);
    }
    res.refused = refusals.Count();
    if (res.refused > 0) Log(ctx, refusals.Summary());
  }
  // Closing (results): a beep says the results are in; a failure goes to the log.
  auto close = [&ctx] {
    const int r = ctx.jv.JVClose();
    if (r == 0)
      ctx.ui.Beep();
    else
      Log(ctx, JVCallMessage(ctx.jv, "JVClose", r));
    return r;
  };
  res.closeCode = close();
  ctx.ui.ProcessMessages();
  (void)close();
  return res;
}

ChangeFetchResult FetchChangeInfo(const RealtimeContext& ctx, std::string_view date, std::string_view raceLabel,
                                  bool silent) {
  ChangeFetchResult res;
  ctx.ui.Status(J("開催速報データ取得中"));
  ctx.ui.ProcessMessages();
  bool failed = false;
  res.openCode = ctx.jv.JVRTOpen("0B14", std::string(date));
  if (res.openCode == kNothingNewer) {
    // No change announced yet: nothing to store and nothing to report.
  } else if (res.openCode != 0) {
    ctx.ui.Beep();
    ctx.ui.Status(std::string(raceLabel) + J("R:開催速報データ取得エラー：") + JVCallMessage(ctx.jv, "JVRTOpen", res.openCode));
    failed = true;
  } else {
    DayFileStore store(ctx.progDir);
    Refusals refusals;
    for (;;) {
      ctx.ui.ProcessMessages();
      if (Cancelled(ctx)) {
        res.cancelled = true;
        break;
      }
      const JVReadResult rd = ctx.jv.JVRead(kResultsReadBuffer);
      if (rd.code > 0) {
        if (Fld(rd.record, kHdr_RecordType.pos, kHdr_RecordType.len) != "TC") continue;
        const StoreResult s = store.Store(StoreWriter::ChangeInfo, rd.record);
        res.stored += s.stored();
        if (s.outcome == StoreOutcome::Rejected) refusals.Note(ctx, rd.record, s, rd.fileName);
        if (s.outcome == StoreOutcome::Failed) {
          res.failure = s.message;
          ctx.ui.Status(s.message);
          failed = true;
          break;
        }
      } else if (rd.code == 0) {
        break;
      } else if (rd.code < -3) {
        res.readCode = rd.code;
        ctx.ui.Status(JVCallMessage(ctx.jv, "JVRead", rd.code));
        failed = true;
        break;
      }
    }
    if (res.failure.empty()) {
      if (const StoreResult f = store.Flush(); f.outcome == StoreOutcome::Failed) {
        res.failure = f.message;
        ctx.ui.Status(f.message);
        failed = true;
      }
    }
    res.refused = refusals.Count();
    if (res.refused > 0 && !failed) {
      // Unlike the change fetch's other failures, refused records are logged too: they are data
      // lost unless fetched again.
      ctx.ui.Status(refusals.Summary());
      Log(ctx, refusals.Summary());
      failed = true;
    }
  }
  // Change-information failures are never logged: the status line is their only trace, so it
  // keeps the message instead of being cleared over it.
  if (!failed) ctx.ui.Status({});
  ctx.ui.ProcessMessages();
  res.closeCode = ctx.jv.JVClose();
  if (res.closeCode != 0)
    ctx.ui.Status(JVCallMessage(ctx.jv, "JVClose", res.closeCode));
  else if (!silent)
    ctx.ui.Beep();
  return res;
}

}  // namespace kv
