#pragma once
// The two Japanese fonts of the workbench: a fixed-pitch one for grids and records, a
// proportional one for labels and dialogs.
#include <QFont>

#include "text/GridStyle.h"

namespace kv::gui {

// Adds the fonts shipped in appDir/fonts (the IPA fonts of the Windows package) when the
// system lacks the first choice of either font; the number added.
int InstallShippedFonts(const QString& appDir);

QFont FixedFont(int pointSize = 9, bool bold = false);
QFont ProportionalFont(int pointSize = 9, bool bold = false);
QFont GridFont(CellFont kind, int pointSize, bool bold = false);

}  // namespace kv::gui
