// The odds history of a race: a history file as found on disk (written by anything) read back,
// then snapshots appended to it from records cut out of the second part (each of any bytes, CR
// LF inside included), and the file read again. Whatever the input, an append adds exactly the
// snapshots it counts as kept and never a line that reads back as damaged.
#include "FuzzSupport.h"
#include "jvlink/JVData_Structure.h"
#include "odds/OddsHistory.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kRaceKey = "2024042006010801";
  const std::vector<std::string_view> parts =
      fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 2);
  const fs::path prog = fuzz::FreshProgramFolder();
  const fs::path path = OddsHistoryPath(prog, std::string(11, ' ') + kRaceKey);
  FUZZ_CHECK(!path.empty());
  fuzz::PutFile(path, parts[0]);
  const HistoryReadResult before = ReadOddsHistory(prog, kRaceKey);

  // The second part in pieces of an O1 record's length (with and without its CR LF), each given
  // this race's key so that it lands in the file read above.
  std::vector<OddsSnapshot> snapshots;
  std::string_view rest = parts[1];
  for (size_t n = 0; !rest.empty() && n < 8; ++n) {
    const size_t take = std::min(rest.size(), static_cast<size_t>(n % 2 ? kLineLenO1 : kRecLenO1));
    std::string record(rest.substr(0, take));
    rest.remove_prefix(take);
    if (record.size() >= 27) record.replace(11, 16, kRaceKey);
    snapshots.push_back({"20240420101500", n % 3 ? kHistoryRealtime : kHistoryTimeSeries, std::move(record)});
  }
  const HistoryAppendResult appended = AppendOddsHistory(prog, snapshots);
  FUZZ_CHECK(appended.kept + appended.unchanged + appended.rejected == static_cast<int>(snapshots.size()));
  const HistoryReadResult after = ReadOddsHistory(prog, kRaceKey);
  if (appended.ok() && before.error.empty() && after.error.empty()) {
    FUZZ_CHECK(after.damagedLines == before.damagedLines);
    FUZZ_CHECK(after.snapshots.size() == before.snapshots.size() + static_cast<size_t>(appended.kept));
  }
  return 0;
}
