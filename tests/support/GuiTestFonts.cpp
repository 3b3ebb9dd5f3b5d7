// Linked into every window test program: before the tests run, the Japanese fonts the workbench
// would ship are added where the platform lacks them (Qt's offscreen platform on Windows sees no
// system fonts), from the "fonts" folder beside the test program, as the workbench does at start.
#include <QCoreApplication>

#include "GuiFonts.h"

namespace {

void AddShippedFonts() { kv::gui::InstallShippedFonts(QCoreApplication::applicationDirPath()); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(AddShippedFonts)
