#pragma once
// The JV-Link instance of a workbench. Its source is the setting [JvLink] Source: "com", the
// component installed on Windows (through COM), or "replay", a feed folder (the setting
// JvReplay/FeedDir, an absolute path or one relative to the program folder). Without the setting
// the source is com where the component is registered, else replay.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "jvlink/ComJVLink.h"

#include "app/Files.h"
#include "app/Settings.h"
#include "jvlink/JVLink.h"
#include "app/Ports.h"

namespace kv {

inline constexpr const char* kJVLinkSection = "JvLink";
inline constexpr const char* kJVLinkSourceKey = "Source";

enum class JVLinkSource { Replay, Com };

// "com" or "replay".
std::string_view JVLinkSourceName(JVLinkSource source);
// The source named by text ("com" or "replay", without regard to case); nullopt for anything else.
std::optional<JVLinkSource> ParseJVLinkSource(std::string_view text);
// The source the settings choose: the setting when it names one, else com when the component is
// registered on this system (Windows), else replay.
JVLinkSource ChosenJVLinkSource(const Settings& settings);
// The message (CP932) for a setting that names no source, else empty.
std::string BadJVLinkSourceMessage(const Settings& settings);

// The feed folder named by the settings (empty when none is set).
fs::path FeedFolder(const Settings& settings);

// The message for the user (CP932) when a feed folder is set but is not there, else empty.
// Without its folder the JV-Link finds no data, and every import would only answer that there
// is nothing newer.
std::string MissingFeedFolderMessage(const Settings& settings);

// What a fetch says when the feed folder is not set or is not there (CP932): "フィードフォルダがありません: "
// and the folder (or that the setting is empty); empty when the folder is there.
std::string FeedFolderProblem(const Settings& settings);

class Workbench;
// The workbench's real-time fetches check the feed folder of its settings first (LiveDay's fetch
// check): with none set, or one that has gone, each fetch cycle says so once and opens nothing.
void WatchFeedFolder(Workbench& wb);

// The JV-Link that serves the feed folder of the settings as of clock's time (the clock must
// outlive it). A folder that is set but missing is still served: it is looked at again by every
// open, so a feed written after the start (the demo's) is found. Without a feed folder setting,
// a JV-Link without data (opens answer that there is nothing newer).
std::unique_ptr<JVLink> MakeFeedJVLink(const Settings& settings, const Clock& clock);

// The JV-Link of source: the feed of the settings, or the component through COM (nullptr where
// there is no COM). com's log, when it has none, appends to the program folder's error log.
std::unique_ptr<JVLink> MakeJVLink(JVLinkSource source, const Settings& settings, const Clock& clock,
                                   ComJVLinkOptions com = {});

}  // namespace kv
