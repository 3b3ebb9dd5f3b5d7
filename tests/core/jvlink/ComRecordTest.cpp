// A record as JVRead hands it over through COM: UTF-16 text, its length in bytes the result.
#include <gtest/gtest.h>

#include "JVRecordBuilder.h"
#include "jvlink/ComJVLink.h"
#include "jvlink/JVData_Structure.h"
#include "text/Cp932.h"

using namespace kv;
using namespace kv::test;

namespace {

// The BSTR's characters of a CP932 record, as the component sets them.
std::string AsBstr(const std::string& cp932) { return Utf8ToUtf16(ToUtf8(cp932), false); }

}  // namespace

TEST(ComRecord, TheRecordIsTheTextMadeCp932AgainWhateverTheBufferSize) {
  // A runner with a Japanese name: fewer characters than bytes, so neither the character count
  // nor the buffer size is the record's length.
  const std::string se = MakeRecord("SE", {{kHdr_RaceKey, "2024042105020311"},
                                           {kSE_HorseNum, "07"},
                                           {kSE_HorseName, J("テストホース")}});
  ASSERT_EQ(se.size(), static_cast<size_t>(kRecLenSE));
  const std::string text = AsBstr(se);
  ASSERT_LT(text.size() / 2, se.size());

  const ComRecord r = ConvertComRecord(text, static_cast<int>(se.size()), "RACE.jvd");
  EXPECT_EQ(r.record, se);
  EXPECT_TRUE(r.mismatch.empty()) << ToUtf8(r.mismatch);
}

TEST(ComRecord, ALengthThatDisagreesIsLoggedAndTheTextKeptAsItIs) {
  const std::string ra = MakeRecord("RA", {{kHdr_RaceKey, "2024042105020311"}});
  struct Case {
    int code;
    const char* what;
  };
  for (const Case c : {Case{kRecLenRA + 10, "a result above the text's length"},
                       Case{kRecLenRA - 10, "a result below it"}, Case{100000, "the buffer size"}}) {
    const ComRecord r = ConvertComRecord(AsBstr(ra), c.code, "20240421120000-01-RACE.jvd");
    EXPECT_EQ(r.record, ra) << c.what << ": neither padded nor cut";
    const std::string line = ToUtf8(r.mismatch);
    EXPECT_EQ(line, "JVReadの戻り値とレコードの長さが違います：RAレコード、戻り値" + std::to_string(c.code) +
                        "バイト、変換後" + std::to_string(kRecLenRA) + "バイト（ファイル 20240421120000-01-RACE.jvd）")
        << c.what;
  }
}
