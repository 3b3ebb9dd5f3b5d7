#pragma once
// Checking and repairing the stored files of a program folder ("ﾌｧｲﾙ検査・修復", korvane2-cli
// check [--repair]).
//
// The check reads the framing of every stored file — day files and start-time change files,
// past-run files, prediction files, the processed-days lists and the candidate-set file — as
// their readers do, and lists the damaged ones, with a stored folder that is a file and a day file
// that is empty. It then checks that the store is whole: every runner with final results in the
// day files has its race in its past-run file, every runner of an analysed day (processed-days
// lists) has a prediction file, and no day file kept aside by an earlier repair is still missing
// from the day folder.
//
// A damaged file stops whatever meets it (an import cannot rewrite it, a load or an analysis
// cannot read it), so the repair takes each one out of the way: it is moved into
// damaged/<timestamp>/ (never deleted). Past-run files that are damaged, missing or lack races
// are built from the day files; the processed-days lists and the candidate-set file are written
// again with the lines that read (the whole file kept aside first). For the rest the repair says
// what brings it back: for a day file the set-up import from its day, for a prediction file the
// analysis of the days concerned, for a candidate-set file with no readable set the next opening
// of the candidate settings (the two default sets).
//
// Every step leaves the store in a state the check sees: a repair stopped anywhere (killed, power
// lost) is finished by the next check --repair.
#include <functional>
#include <string>
#include <vector>

#include "app/Files.h"
#include "app/Ports.h"

namespace kv {

enum class StoredFileKind {
  Day,
  Change,
  PastRun,
  Prediction,
  ProcessedDays,
  CandidateSets,
  Folder,             // a stored folder (DATA, CHG, SEI or a birth-year folder under SEI) that is a file
  PastRunIncomplete,  // a past-run file missing, or lacking races the day files hold for the horse
};

struct DamagedStoredFile {
  StoredFileKind kind = StoredFileKind::Day;
  fs::path path;
  std::string message;  // CP932: the reader's words, naming the file and what is wrong
  std::string dayName;  // Day, Change: the day name "yyyy年mm月dd日" (CP932)
  std::string horseId;  // PastRun, Prediction, PastRunIncomplete
  std::string year;     // ProcessedDays
};

// Something the repair cannot bring back itself: the command that does it is advised.
struct MissingStoredData {
  std::string message;      // CP932, naming what is missing
  std::string importFrom;   // yyyymmdd: a day file kept aside and not back (the set-up import from here)
  std::string analyseDate;  // yyyymmdd: an analysed day whose runners lack prediction files
};

struct StoreCheckResult {
  int checked = 0;                         // files whose framing was read
  std::vector<DamagedStoredFile> damaged;  // in the order found
  std::vector<std::string> unreadable;     // CP932: files that could not be read at all
  std::vector<MissingStoredData> missing;  // what a later import or analysis brings back
  bool whole() const { return damaged.empty() && unreadable.empty() && missing.empty(); }
};

// Reads every stored file of prog. onFile (may be empty) is called every 500 files with the
// number read so far (progress).
StoreCheckResult CheckStoredFiles(const fs::path& prog, const std::function<void(int checked)>& onFile = {});

struct StoreRepairResult {
  bool ok = true;          // every damaged file was moved (and every past-run file rebuilt)
  fs::path folder;         // damaged/<timestamp> when something was moved
  int moved = 0;
  int pastRunsRebuilt = 0;
  std::string importFrom;  // yyyymmdd: the set-up import from this day brings the day files back
  std::vector<std::string> lines;  // CP932 report: what was moved where, what was rebuilt, advice
};

// Moves every damaged file of check into DamagedFolder(prog, DamagedStamp(now)), builds the
// damaged, missing and incomplete past-run files from the day files still there, writes the
// readable lines of the processed-days lists and the candidate sets back and says what brings
// the rest back. beforeStep (may be empty) is called before each step that changes a file or a
// folder, with what it is about to do (UTF-8): a test stops the repair there.
StoreRepairResult RepairStoredFiles(const fs::path& prog, const StoreCheckResult& check, const DateTime& now,
                                    const std::function<void(const std::string& step)>& beforeStep = {});

// The check's report (CP932 lines): one per damaged or unreadable file and per thing missing,
// the advice that brings the missing back, or that all is whole.
std::vector<std::string> StoreCheckReport(const fs::path& prog, const StoreCheckResult& check);

}  // namespace kv
