#include "workbench/FeedJVLink.h"

#include <system_error>

#include "app/ErrorLog.h"
#include "jvlink/ReplayJVLink.h"
#include "text/Cp932.h"
#include "text/Field.h"
#include "workbench/EmptyFeedJVLink.h"
#include "workbench/LiveDay.h"
#include "workbench/Workbench.h"

namespace kv {

fs::path FeedFolder(const Settings& settings) {
  const std::string text = ToUtf8(settings.ReadText(kFeedSection, kFeedKey, ""));
  if (text.empty()) return {};
  fs::path p = PathFromUtf8(text);
  return p.is_absolute() ? p : settings.ProgDir() / p;
}

std::string MissingFeedFolderMessage(const Settings& settings) {
  const fs::path feed = FeedFolder(settings);
  std::error_code ec;
  if (feed.empty() || fs::is_directory(feed, ec)) return {};
  return J("JV-Linkのデータフォルダ[") + PathToCp932(feed) + J("]が見つかりません。") + "\r\n" +
         kSettingsFileName + J("の[JvReplay] FeedDirに、JVデータのあるフォルダを指定してください。");
}

std::string FeedFolderProblem(const Settings& settings) {
  const fs::path feed = FeedFolder(settings);
  if (feed.empty())
    return J("フィードフォルダがありません: ") + kSettingsFileName + J("の[JvReplay] FeedDirが未設定です");
  std::error_code ec;
  if (fs::is_directory(feed, ec)) return {};
  return J("フィードフォルダがありません: ") + PathToCp932(feed);
}

void WatchFeedFolder(Workbench& wb) {
  wb.Live().SetFetchCheck([&wb] { return FeedFolderProblem(wb.GetSettings()); });
}

std::unique_ptr<JVLink> MakeFeedJVLink(const Settings& settings, const Clock& clock) {
  const fs::path feed = FeedFolder(settings);
  if (feed.empty()) return std::make_unique<EmptyFeedJVLink>();
  return std::make_unique<ReplayJVLink>(PathToUtf8(feed), clock);
}

std::string_view JVLinkSourceName(JVLinkSource source) { return source == JVLinkSource::Com ? "com" : "replay"; }

std::optional<JVLinkSource> ParseJVLinkSource(std::string_view text) {
  std::string t(Trim(text));
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t == "com") return JVLinkSource::Com;
  if (t == "replay") return JVLinkSource::Replay;
  return std::nullopt;
}

JVLinkSource ChosenJVLinkSource(const Settings& settings) {
  if (const auto s = ParseJVLinkSource(settings.ReadText(kJVLinkSection, kJVLinkSourceKey, ""))) return *s;
  return ComJVLinkRegistered() ? JVLinkSource::Com : JVLinkSource::Replay;
}

std::string BadJVLinkSourceMessage(const Settings& settings) {
  const std::string text = settings.ReadText(kJVLinkSection, kJVLinkSourceKey, "");
  if (Trim(text).empty() || ParseJVLinkSource(text)) return {};
  return kSettingsFileName + J("の[JvLink] Source（") + text + J("）はcomかreplayで指定してください。") +
         std::string(JVLinkSourceName(ChosenJVLinkSource(settings))) + J("を使います。");
}

std::unique_ptr<JVLink> MakeJVLink(JVLinkSource source, const Settings& settings, const Clock& clock,
                                   ComJVLinkOptions com) {
  if (source == JVLinkSource::Replay) return MakeFeedJVLink(settings, clock);
  if (!com.log) {
    com.log = [log = ErrorLogPath(settings.ProgDir()), &clock](const std::string& line) {
      (void)AppendErrorLog(log, clock.Now(), line);  // the caller shows the failure as well
    };
  }
  return MakeComJVLink(std::move(com));
}

}  // namespace kv
