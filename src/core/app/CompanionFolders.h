#pragma once
// The install folders of the companion programs (the voting plug-ins, the time-series odds
// program, the index-box program), found where their installers record them and kept as the
// settings of section "Dir".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"

namespace kv {

// Reads a text value of a key under HKEY_LOCAL_MACHINE (key path and value name in UTF-8); the
// value in UTF-8, or "" when the key or the value is missing or is not text.
using MachineRegistryRead = std::function<std::string(std::string_view key, std::string_view value)>;

// The system's registry on Windows (read only); empty on a platform without one.
MachineRegistryRead SystemMachineRegistry();

// For each companion key of section "Dir" whose setting reads empty: the installer's recorded
// folder ("Inno Setup: App Path" of its uninstall key), stored when not empty ("\Data" appended
// for the time-series odds program, whose data lies there). A setting the user made is never
// replaced; a failed write is added to problems. Nothing happens without a registry.
void DiscoverCompanionFolders(Settings& settings, const MachineRegistryRead& registry,
                              std::vector<std::string>& problems);

}  // namespace kv
