#include "GuiFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace kv::gui {

namespace {
QFont MakeFont(const QStringList& families, int pointSize, bool bold) {
  QFont f;
  f.setFamilies(families);
  f.setPointSize(pointSize > 0 ? pointSize : 9);
  f.setBold(bold);
  return f;
}

// Windows' own Japanese fonts first there; the IPA fonts (Linux's, or those shipped beside the
// program when Windows lacks its own, as under wine) in the second place.
#ifdef _WIN32
const QStringList kFixedFamilies = {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"), QStringLiteral("Monospace")};
const QStringList kProportionalFamilies = {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                                           QStringLiteral("Sans Serif")};
#else
const QStringList kFixedFamilies = {QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"), QStringLiteral("Monospace")};
const QStringList kProportionalFamilies = {QStringLiteral("IPAPGothic"), QStringLiteral("MS PGothic"),
                                           QStringLiteral("Sans Serif")};
#endif
}  // namespace

int InstallShippedFonts(const QString& appDir) {
  if (QFontDatabase::hasFamily(kFixedFamilies.front()) && QFontDatabase::hasFamily(kProportionalFamilies.front()))
    return 0;
  int added = 0;
  const QDir fonts(QDir(appDir).filePath(QStringLiteral("fonts")));
  // Read here and handed over as bytes: a font database given the file's name may open it
  // through the system's code page, which cannot name every folder (a Japanese one elsewhere).
  for (const QString& file : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFile f(fonts.filePath(file));
    if (f.open(QIODevice::ReadOnly) && QFontDatabase::addApplicationFontFromData(f.readAll()) >= 0) ++added;
  }
  return added;
}

QFont FixedFont(int pointSize, bool bold) {
  QFont f = MakeFont(kFixedFamilies, pointSize, bold);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  return f;
}

QFont ProportionalFont(int pointSize, bool bold) {
  QFont f = MakeFont(kProportionalFamilies, pointSize, bold);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QFont GridFont(CellFont kind, int pointSize, bool bold) {
  return kind == CellFont::Fixed ? FixedFont(pointSize, bold) : ProportionalFont(pointSize, bold);
}

}  // namespace kv::gui
