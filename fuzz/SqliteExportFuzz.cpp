// The SQLite export over a store as found on disk (written by anything): the race file, the entry
// file (under the name of every venue the race records name), the payout file, one past-run file
// and its horse's prediction file, as parts. The export writes what it can read and names every
// stored file it could not: a damaged or empty day file never goes missing without a word.
#include "FuzzSupport.h"
#include "SqliteExport.h"
#include "compare/PastRunFile.h"
#include "compare/PredictionFile.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/RecordFile.h"
#include "text/Cp932.h"
#include "text/Field.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kDay = J("2024年04月20日");
  const std::vector<std::string_view> parts =
      fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 5);
  const fs::path prog = fuzz::FreshProgramFolder();
  const std::string raceFile = fuzz::PutRaceAndEntryFiles(prog, kDay, parts[0], parts[1]);
  fuzz::PutFile(DataFilePath(prog, SiblingFileName(raceFile, "HR")), parts[2]);
  const std::string id(Fld(parts[1], kSE_HorseId));
  if (IsHorseId(id)) {
    fuzz::PutFile(PastRunPath(prog, id), parts[3]);
    fuzz::PutFile(PredictionPath(prog, id), parts[4]);
  }

  SqliteExportOptions options;
  const SqliteExportResult res = ExportSqlite(prog, fuzz::ScratchFolder() / "export.db", options);
  // A race file that does not read whole is named (or the export failed as a whole).
  const RecordFile races = RecordFile::ReadType(DataFilePath(prog, raceFile), "RA");
  if (!races.ok() || races.Bytes().empty()) FUZZ_CHECK(!res.ok || !res.skipped.empty());
  return 0;
}
