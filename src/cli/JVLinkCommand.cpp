// The JV-Link of a command line run, and korvane2-cli jvlink-settings: the component's own
// settings dialog (JVSetUIProperties), where the user enters the service key.
#include <memory>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Cli.h"
#include "TerminalPorts.h"
#include "jvlink/StartupChecks.h"
#include "text/Cp932.h"
#include "workbench/AccumulatedImport.h"
#include "workbench/FeedJVLink.h"

namespace kv::cli {

std::unique_ptr<JVLink> OpenJVLink(CliContext& ctx, const Clock& clock, std::string_view command) {
  const Settings& settings = ctx.program.settings;
  if (const std::string bad = BadJVLinkSourceMessage(settings); !bad.empty() && !ctx.comJVLink)
    ctx.err << "korvane2-cli: " << ToUtf8(bad) << '\n';
  const JVLinkSource source = ctx.comJVLink ? (*ctx.comJVLink ? JVLinkSource::Com : JVLinkSource::Replay)
                                            : ChosenJVLinkSource(settings);
  ComJVLinkOptions com;
#ifdef _WIN32
  // The component's dialogs (download progress, the settings) belong to the console window.
  com.parentWindow = [] { return reinterpret_cast<std::intptr_t>(::GetConsoleWindow()); };
#endif
  std::unique_ptr<JVLink> jv = MakeJVLink(source, settings, clock, std::move(com));
  if (!jv) ctx.err << command << ": the COM JV-Link exists only on Windows\n";
  return jv;
}

int CmdJVLinkSettings(CliContext& ctx) {
  if (!ctx.args.empty()) return UsageError(ctx);
  std::unique_ptr<JVLink> jv = OpenJVLink(ctx, ctx.clock, "jvlink-settings");
  if (!jv) return kExitFailed;
  if (!CheckJVLinkPresent(*jv, ctx.ui)) return kExitFailed;
  if (InitJVLink(*jv, ctx.ui) != 0) return kExitFailed;
  // The import dialog's button: the same call, the same message on failure.
  AccumulatedImport imp(ctx.program.settings, ctx.ui, ctx.clock, *jv);
  return imp.JVLinkSettings() ? kExitOk : kExitFailed;
}

}  // namespace kv::cli
