#include "workbench/StoreCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "app/DamagedFiles.h"
#include "app/ProgramFolders.h"
#include "bets/CandidateSets.h"
#include "compare/PastRunBuilder.h"
#include "compare/PastRunFile.h"
#include "compare/PredictionFile.h"
#include "compare/UnprocessedDays.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/JVData_Structure.h"
#include "jvlink/RecordFile.h"
#include "model/RaceDayModel.h"
#include "app/Settings.h"
#include "text/Cp932.h"
#include "text/Field.h"
#include "text/Format.h"
#include "workbench/FeedJVLink.h"

namespace kv {
namespace {

constexpr int kEntryGridLines = 12 * 18;  // an entry file: 12 races × 18 horses
constexpr int kProcessedDayRecord = 14 + kCrLfLen;  // "yyyy年mm月dd日" + CR LF

// The record type a day-file extension stands for ("jvRA" -> "RA", "jvSEr" -> "SE", "TC").
std::string TypeOfExtension(const std::string& ext) {
  if (ext == ".jvRA") return "RA";
  if (ext == ".jvSEr") return "SE";
  if (ext == ".jvHR") return "HR";
  if (ext.size() == 5 && ext.starts_with(".jvO") && ext[4] >= '1' && ext[4] <= '6') return ext.substr(3);
  if (ext == ".TC") return "TC";
  return {};
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

class Checker {
 public:
  Checker(StoreCheckResult& r, const std::function<void(int)>& onFile) : r_(r), onFile_(onFile) {}

  // Counts the file and files f when damaged; true when whole.
  bool Take(const RecordFile& f, DamagedStoredFile what) {
    if (++r_.checked % 500 == 0 && onFile_) onFile_(r_.checked);
    if (f.ok() || f.missing()) return true;
    if (f.status() == RecordFile::Status::Unreadable) {
      r_.unreadable.push_back(f.error());
      return false;
    }
    what.path = f.path();
    what.message = f.error();
    r_.damaged.push_back(std::move(what));
    return false;
  }
  void Damaged(DamagedStoredFile what) { r_.damaged.push_back(std::move(what)); }

 private:
  StoreCheckResult& r_;
  const std::function<void(int)>& onFile_;
};

std::string DamagedText(const fs::path& path, const std::string& why) {
  return J("ファイルが壊れています：") + PathForMessage(path) + J("（") + why + J("）");
}

bool IsDayNameLine(std::string_view line) {
  return line.size() == 14 && IsDigits(line.substr(0, 4)) && IsDigits(line.substr(6, 2)) &&
         IsDigits(line.substr(10, 2)) &&
         DayNameFromDate(std::string(line.substr(0, 4)) + std::string(line.substr(6, 2)) +
                         std::string(line.substr(10, 2))) == line;
}

// A stored folder that is not a folder (a file took its name): false when it is a folder or
// missing.
bool IsFileInsteadOfFolder(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

std::string FolderText(const fs::path& path) {
  return J("ファイルが壊れています：") + PathForMessage(path) + J("（フォルダーのはずがファイルです）");
}

bool IsFourDigits(const std::string& name) { return name.size() == 4 && IsDigits(name); }

// A ten-digit horse ID or a sixteen-digit race key as a number (both fit in 64 bits); false when
// the text is not all digits.
bool DigitsValue(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19 || !IsDigits(text)) return false;
  value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return true;
}

std::string IdText(std::uint64_t id) { return Fmt("%010llu", static_cast<unsigned long long>(id)); }
std::string DateOfKey(std::uint64_t key) {
  return Fmt("%08llu", static_cast<unsigned long long>(key / 100000000ULL));
}

// The races the day files hold for each horse, as the past-run build gives them lines: pairs of
// horse ID and race key, sorted.
std::vector<std::pair<std::uint64_t, std::uint64_t>> ExpectedPastRuns(const fs::path& prog, const fs::path& data) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const std::string& day : ListDays(data)) {
    PastRunBuildResult ignored;  // damaged and unreadable day files are reported by their own check
    PastRunDayRaces(prog, day + J(".jvRA"), ignored, [&](std::string_view id, std::string_view key) {
      std::uint64_t i = 0, k = 0;
      if (DigitsValue(id, i) && DigitsValue(key, k)) out.emplace_back(i, k);
    });
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The horse IDs of the runners of a day whose prediction lines an analysis writes: races of 5 to
// 18 registered runners, their first slots up to that count.
std::vector<std::string> AnalysedRunners(const fs::path& prog, const std::string& dayName) {
  std::vector<std::string> ids;
  const std::string raceFile = dayName + J(".jvRA");
  const RecordFile races = RecordFile::ReadType(DataFilePath(prog, raceFile), "RA");
  std::map<std::string, RecordFile> entries;
  for (size_t r = 0; r < races.size() && r < static_cast<size_t>(kMaxRaces); ++r) {
    const std::string_view ra = races.Line(r);
    const int n = FldInt(ra, kRA_Entered), raceNo = FldInt(ra, kHdr_RaceNum);
    if (n < 5 || n > kMaxRunners || raceNo < 1 || raceNo > 12) continue;
    const std::string name = EntryFileName(raceFile, Fld(ra, kHdr_Venue));
    auto it = entries.find(name);
    if (it == entries.end()) it = entries.emplace(name, RecordFile::ReadType(DataFilePath(prog, name), "SE")).first;
    for (int j = 0; j < n; ++j) {
      const size_t line = static_cast<size_t>(raceNo - 1) * kMaxRunners + static_cast<size_t>(j);
      if (line >= it->second.size()) break;
      const std::string_view id = Fld(it->second.Line(line), kSE_HorseId);
      if (IsHorseId(id)) ids.emplace_back(id);
    }
  }
  return ids;
}

// The day files an earlier repair kept aside (damaged/<time>/DATA or CHG) that are not back in
// the day or change folder: the file name (CP932) and where it was kept, once per name.
std::map<std::string, fs::path> DayFilesKeptAside(const fs::path& prog, bool change) {
  std::map<std::string, fs::path> out;
  std::error_code ec;
  const fs::path damaged = ResolveNoCase(prog, kDamagedFolderName);
  for (fs::directory_iterator stamp(damaged, ec), end; !ec && stamp != end; stamp.increment(ec)) {
    if (!stamp->is_directory(ec)) continue;
    const fs::path folder = ResolveNoCase(stamp->path(), change ? "CHG" : "DATA");
    for (const fs::path& p : FilesIn(folder)) {
      if (TypeOfExtension(p.extension().string()).empty()) continue;
      const std::string name = PathToCp932(p.filename());
      const fs::path home = change ? ChangeFilePath(prog, name) : DataFilePath(prog, name);
      if (!fs::exists(home, ec)) out.emplace(name, p);
    }
  }
  return out;
}

}  // namespace

StoreCheckResult CheckStoredFiles(const fs::path& prog, const std::function<void(int)>& onFile) {
  StoreCheckResult r;
  Checker c(r, onFile);
  const ProgramFolders folders = LocateProgramFolders(prog);
  auto folderDamaged = [&](const fs::path& p) {
    DamagedStoredFile what;
    what.kind = StoredFileKind::Folder;
    what.path = p;
    what.message = FolderText(p);
    c.Damaged(what);
  };

  for (const fs::path* dir : {&folders.data, &folders.chg}) {
    if (IsFileInsteadOfFolder(*dir)) folderDamaged(*dir);
    for (const fs::path& p : FilesIn(*dir)) {
      const std::string type = TypeOfExtension(p.extension().string());
      if (type.empty()) continue;
      DamagedStoredFile what;
      what.kind = dir == &folders.data ? StoredFileKind::Day : StoredFileKind::Change;
      what.dayName = ToCp932(p.filename().string()).substr(0, 14);
      const RecordFile f = RecordFile::ReadType(p, type);
      if (!c.Take(f, what)) continue;
      // The store never writes a day file without a line: an empty one lost what it held.
      if (f.size() == 0 || (type == "SE" && f.size() != kEntryGridLines)) {
        what.path = p;
        what.message = f.size() == 0 ? DamagedText(p, J("空のファイルです"))
                                     : DamagedText(p, Fmt("%zu", f.size()) + J("行、正しくは") +
                                                          Fmt("%d", kEntryGridLines) + J("行"));
        c.Damaged(what);
        continue;
      }
      // Grid line n holds horse number n % 18 + 1: another number moves the runner in every
      // table (the loader leaves its race out).
      for (size_t n = 0; type == "SE" && n < f.size(); ++n) {
        const std::string_view line = f.Line(n);
        if (IsBlank(line)) continue;
        const std::string_view no = Fld(line, kSE_HorseNum);
        if (!IsDigits(no) || ParseInt(no) != static_cast<int>(n % kMaxRunners) + 1) {
          what.path = p;
          what.message = DamagedText(p, Fmt("%zu", n + 1) + J("行目の馬番が") + std::string(no) + J("です"));
          c.Damaged(what);
          break;
        }
      }
    }
  }

  // What the day files say each horse's past-run file holds, checked against the files below.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = ExpectedPastRuns(prog, folders.data);
  std::set<std::uint64_t> pastRunFiles;      // horses with a past-run file (whole or damaged)
  std::set<std::string> predictionFiles;     // horses with a prediction file
  auto incomplete = [&](const fs::path& path, std::uint64_t id, size_t lacking, std::uint64_t firstKey, bool none) {
    DamagedStoredFile what;
    what.kind = StoredFileKind::PastRunIncomplete;
    what.path = path;
    what.horseId = IdText(id);
    what.message = (none ? J("過去走ファイルがありません：") : J("過去走ファイルにレースが足りません：")) +
                   PathForMessage(path) + J("（開催日ファイルにある") + Fmt("%zu", lacking) + J("レース、最初は") +
                   DateOfKey(firstKey) + J("）");
    c.Damaged(what);
  };

  std::error_code ec;
  if (IsFileInsteadOfFolder(folders.sei)) folderDamaged(folders.sei);
  for (fs::directory_iterator year(folders.sei, ec), end; !ec && year != end; year.increment(ec)) {
    if (!year->is_directory(ec)) {
      if (IsFourDigits(year->path().filename().string())) folderDamaged(year->path());
      continue;
    }
    for (const fs::path& p : FilesIn(year->path())) {
      DamagedStoredFile what;
      what.horseId = p.stem().string();
      if (p.extension() == ".kak") {
        what.kind = StoredFileKind::PastRun;
        const RecordFile f = ReadPastRunRecords(p);
        std::uint64_t id = 0;
        if (!DigitsValue(what.horseId, id)) {
          c.Take(f, what);
          continue;
        }
        pastRunFiles.insert(id);
        if (!c.Take(f, what)) continue;
        auto from = std::lower_bound(expected.begin(), expected.end(), std::make_pair(id, std::uint64_t{0}));
        std::vector<std::uint64_t> held;
        for (size_t n = 0; n < f.size(); ++n) {
          std::uint64_t key = 0;
          if (DigitsValue(f.Line(n).substr(0, kak::kRaceKeyLen), key)) held.push_back(key);
        }
        std::sort(held.begin(), held.end());
        size_t lacking = 0;
        std::uint64_t first = 0;
        for (auto e = from; e != expected.end() && e->first == id; ++e)
          if (!std::binary_search(held.begin(), held.end(), e->second) && lacking++ == 0) first = e->second;
        if (lacking > 0) incomplete(p, id, lacking, first, false);
      } else if (p.extension() == ".yos") {
        what.kind = StoredFileKind::Prediction;
        predictionFiles.insert(what.horseId);
        c.Take(ReadPredictionRecords(p), what);
      }
    }
  }
  for (size_t i = 0; i < expected.size();) {
    size_t j = i;
    while (j < expected.size() && expected[j].first == expected[i].first) ++j;
    if (!pastRunFiles.count(expected[i].first))
      incomplete(PastRunPath(prog, IdText(expected[i].first)), expected[i].first, j - i, expected[i].second, true);
    i = j;
  }

  for (const fs::path& p : FilesIn(prog)) {
    const std::string name = p.filename().string();
    if (name.size() == 18 && name.starts_with("yosowriten") && name.ends_with(".txt")) {
      DamagedStoredFile what;
      what.kind = StoredFileKind::ProcessedDays;
      what.year = name.substr(10, 4);
      const RecordFile f = RecordFile::Read(p, kProcessedDayRecord);
      if (!c.Take(f, what)) continue;
      for (size_t n = 0; n < f.size(); ++n)
        if (!IsDayNameLine(f.Line(n))) {
          what.path = p;
          what.message = DamagedText(p, Fmt("%zu", n + 1) + J("行目が日付ではありません"));
          c.Damaged(what);
          break;
        }
      // Every runner of an analysed day has its prediction file.
      for (size_t n = 0; n < f.size(); ++n) {
        const std::string day(f.Line(n));
        if (!IsDayNameLine(day)) continue;
        size_t lacking = 0;
        for (const std::string& id : AnalysedRunners(prog, day)) lacking += !predictionFiles.count(id);
        if (lacking > 0)
          r.missing.push_back({J("予想ファイルがありません：") + day + J("の出走馬") + Fmt("%zu", lacking) + J("頭"), {},
                               DateOfDayName(day)});
      }
    } else if (name == kCandidateSetFileName) {
      DamagedStoredFile what;
      what.kind = StoredFileKind::CandidateSets;
      c.Take(RecordFile::Read(p, kSetLineLength + kCrLfLen), what);
    }
  }

  // Day files an earlier repair kept aside that no import has brought back: the past-run files
  // lack their races until then.
  for (const bool change : {false, true})
    for (const auto& [name, kept] : DayFilesKeptAside(prog, change))
      r.missing.push_back({J("退避した開催日ファイルが戻っていません：") + name + J("（") + PathForMessage(kept) +
                               J("）。その日のレースは過去走ファイルにありません"),
                           DateOfDayName(name.substr(0, 14)), {}});
  return r;
}

namespace {

// The advice lines for what is missing: the set-up import from the earliest day file kept aside,
// the analysis of the days whose prediction files are missing.
void AddAdvice(const fs::path& prog, std::string importFrom, std::string analyseFirst, std::string analyseLast,
               std::vector<std::string>& lines) {
  if (!importFrom.empty()) {
    Settings settings(prog);
    settings.Load();
    lines.push_back(SetupImportAdvice(importFrom, !FeedFolder(settings).empty()));
  }
  if (!analyseFirst.empty() && analyseFirst <= analyseLast)
    lines.push_back(J("予想ファイルと処理済み開催日の一覧は全レース比較で戻ります（korvane2-cli analyse --from ") +
                    analyseFirst + " --to " + analyseLast + J("）。"));
}

void Earliest(std::string& at, const std::string& date) {
  if (!date.empty() && (at.empty() || date < at)) at = date;
}
void Latest(std::string& at, const std::string& date) {
  if (!date.empty() && (at.empty() || date > at)) at = date;
}

}  // namespace

std::vector<std::string> StoreCheckReport(const fs::path& prog, const StoreCheckResult& check) {
  std::vector<std::string> lines;
  for (const DamagedStoredFile& d : check.damaged) lines.push_back(d.message);
  for (const std::string& u : check.unreadable) lines.push_back(u);
  std::string importFrom, first, last;
  for (const MissingStoredData& m : check.missing) {
    lines.push_back(m.message);
    Earliest(importFrom, m.importFrom);
    Earliest(first, m.analyseDate);
    Latest(last, m.analyseDate);
  }
  AddAdvice(prog, importFrom, first, last, lines);
  if (check.whole()) {
    lines.push_back(Fmt("%d", check.checked) + J("個のファイルを検査しました。壊れたファイルはありません。"));
  } else {
    std::string summary = Fmt("%d", check.checked) + J("個のファイルを検査しました。壊れたファイル：") +
                          Fmt("%zu", check.damaged.size()) + J("個、読めないファイル：") +
                          Fmt("%zu", check.unreadable.size()) + J("個");
    if (!check.missing.empty()) summary += J("、足りないデータ：") + Fmt("%zu", check.missing.size()) + J("件");
    lines.push_back(summary);
  }
  return lines;
}

StoreRepairResult RepairStoredFiles(const fs::path& prog, const StoreCheckResult& check, const DateTime& now,
                                    const std::function<void(const std::string& step)>& beforeStep) {
  StoreRepairResult res;
  if (check.damaged.empty()) return res;
  const std::string stamp = DamagedStamp(now);
  res.folder = DamagedFolder(prog, stamp);
  auto step = [&](const std::string& what) {
    if (beforeStep) beforeStep(what);
  };
  auto moveAside = [&](const fs::path& path) {
    step("move " + PathToUtf8(path));
    fs::path target;
    if (FileResult m = MoveToDamaged(prog, path, stamp, &target); !m) {
      res.ok = false;
      res.lines.push_back(J("退避できませんでした：") + ToCp932(m.error));
      return false;
    }
    ++res.moved;
    res.lines.push_back(J("退避しました：") + PathForMessage(path) + J(" → ") + PathForMessage(target));
    return true;
  };
  // A file whose readable lines are written back: the whole file is copied aside first, so a
  // stop between the two leaves it as it was (damaged, found again by the next check).
  auto keepReadable = [&](const fs::path& path, const std::function<bool(const std::string&)>& readable,
                          bool sorted) {
    std::string bytes;
    if (FileResult r = ReadFile(path, bytes); !r) {
      res.ok = false;
      res.lines.push_back(J("読めませんでした：") + ToCp932(r.error));
      return;
    }
    std::vector<std::string> kept;
    for (std::string_view line : TextLines(bytes))
      if (readable(std::string(line))) kept.emplace_back(line);
    if (sorted) {
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    }
    if (kept.empty()) {
      moveAside(path);
      return;
    }
    step("copy " + PathToUtf8(path));
    fs::path target;
    if (FileResult m = CopyToDamaged(prog, path, stamp, &target); !m) {
      res.ok = false;
      res.lines.push_back(J("退避できませんでした：") + ToCp932(m.error));
      return;
    }
    std::string text;
    for (const std::string& line : kept) text += line + "\r\n";
    step("write " + PathToUtf8(path));
    if (FileResult w = WriteFileAtomic(path, text); !w) {
      res.ok = false;
      res.lines.push_back(J("書き込めませんでした：") + ToCp932(w.error));
      return;
    }
    ++res.moved;
    res.lines.push_back(J("退避しました：") + PathForMessage(path) + J(" → ") + PathForMessage(target));
    res.lines.push_back(J("読める") + Fmt("%zu", kept.size()) + J("行を残して書き直しました：") + PathForMessage(path));
  };

  // Folders that are files first (what was below them is then found missing and built), then
  // the day files, then the past-run files: their build reads the day files that are left.
  std::set<std::string> pastRuns, predictionHorses;
  std::string importFrom, analyseFirst, analyseLast;
  for (const StoredFileKind kind : {StoredFileKind::Folder, StoredFileKind::Day, StoredFileKind::Change,
                                    StoredFileKind::PastRun, StoredFileKind::Prediction}) {
    for (const DamagedStoredFile& d : check.damaged) {
      if (d.kind != kind || !moveAside(d.path)) continue;
      if (kind == StoredFileKind::Day || kind == StoredFileKind::Change) Earliest(importFrom, DateOfDayName(d.dayName));
      if (kind == StoredFileKind::PastRun) pastRuns.insert(d.horseId);
      if (kind == StoredFileKind::Prediction) predictionHorses.insert(d.horseId);
    }
  }
  for (const DamagedStoredFile& d : check.damaged)
    if (d.kind == StoredFileKind::PastRunIncomplete) pastRuns.insert(d.horseId);

  if (!pastRuns.empty()) {
    step("build past-run files");
    std::vector<std::string> raceFiles;
    for (const std::string& day : ListDays(LocateProgramFolders(prog).data)) raceFiles.push_back(day + J(".jvRA"));
    const PastRunBuildResult b = BuildPastRunFiles(prog, raceFiles, {}, PastRunBase::Files, [&](const std::string& id) {
      return pastRuns.count(id) > 0;
    });
    for (const std::string& id : pastRuns) {
      std::error_code ec;
      if (fs::exists(PastRunPath(prog, id), ec)) ++res.pastRunsRebuilt;
    }
    if (!b.ok) {
      res.ok = false;
      res.lines.push_back(J("過去走ファイルを作り直せませんでした：") + b.error);
    }
    res.lines.push_back(J("過去走ファイルを開催日ファイルから作り直しました：") + Fmt("%d", res.pastRunsRebuilt) + J("個"));
  }

  bool candidateSets = false;
  for (const DamagedStoredFile& d : check.damaged) {
    if (d.kind == StoredFileKind::ProcessedDays) {
      keepReadable(d.path, [](const std::string& line) { return IsDayNameLine(line); }, true);
      std::error_code ec;
      if (!fs::exists(d.path, ec)) Earliest(analyseFirst, d.year + "0101"), Latest(analyseLast, d.year + "1231");
    } else if (d.kind == StoredFileKind::CandidateSets) {
      keepReadable(d.path, [](const std::string& line) { return IsSetLine(line); }, false);
      std::error_code ec;
      candidateSets |= !fs::exists(d.path, ec);
    }
  }

  // The prediction lines are written by the all-race run: the days of the moved files' horses.
  for (const std::string& id : predictionHorses) {
    const RecordFile f = ReadPastRunRecords(PastRunPath(prog, id));
    for (size_t n = 0; n < f.size(); ++n) {
      const std::string date(f.Line(n).substr(0, 8));
      Earliest(analyseFirst, date), Latest(analyseLast, date);
    }
  }
  for (const MissingStoredData& m : check.missing)
    Earliest(analyseFirst, m.analyseDate), Latest(analyseLast, m.analyseDate), Earliest(importFrom, m.importFrom);
  AddAdvice(prog, importFrom, analyseFirst, analyseLast, res.lines);
  if (!importFrom.empty()) res.importFrom = importFrom;
  if (candidateSets)
    res.lines.push_back(J("軸・ヒモ馬ユーザー設定は次に開いたとき初期設定の２件で作り直されます。"));
  return res;
}

}  // namespace kv
