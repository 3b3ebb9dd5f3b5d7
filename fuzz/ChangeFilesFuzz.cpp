// The start-time changes of a day as found on disk (written by anything): the race file, the
// change file "CHG/<day>.TC" and the change marker "CHG/<day>.NEW", as parts. The changes are
// applied to the day's races as the change timer does; a race file that read whole before still
// reads whole after.
#include "FuzzSupport.h"
#include "jvlink/DayFileStore.h"
#include "jvlink/RecordFile.h"
#include "model/RaceDayModel.h"
#include "text/Cp932.h"
#include "workbench/LiveDay.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RaceDayModel* day = new RaceDayModel();  // 60 MB: one for the whole run
  static const std::string kDay = J("2024年04月20日");
  const std::vector<std::string_view> parts =
      fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  const fs::path prog = fuzz::FreshProgramFolder();
  const fs::path raceFile = DataFilePath(prog, kDay + ".jvRA");
  fuzz::PutFile(raceFile, parts[0]);
  fuzz::PutFile(ChangeFilePath(prog, kDay + ".TC"), parts[1]);
  fuzz::PutFile(ChangeFilePath(prog, kDay + ".NEW"), parts[2]);

  // The day's races as a load puts them in the model.
  day->Reset();
  const RecordFile races = RecordFile::ReadType(raceFile, "RA");
  for (size_t n = 0; n < races.size() && n < static_cast<size_t>(kMaxRaces); ++n) {
    day->RaceRecords.Set(static_cast<int>(n), races.Record(n));
    day->RaceCount = static_cast<int>(n) + 1;
  }
  const std::string threshold = ChangeMarkerThreshold(prog, kDay);
  ApplyStartTimeChanges(*day, prog, kDay, threshold, 10, 0, 5);
  if (races.ok()) FUZZ_CHECK(RecordFile::ReadType(raceFile, "RA").ok());
  return 0;
}
