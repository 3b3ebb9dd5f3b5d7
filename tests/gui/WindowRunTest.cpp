// The workbench window from start to vote, as a user goes through it: a program folder with
// imported race days, the day picked in the date box, a race in the race list, every runner
// made an axis, the bet window's win tab voted through the voting plug-in (a stand-in program
// started as the real one is), the analysis report printed from its preview into a PDF, and the
// main window's pixels read back from the window system.
//
// By itself it imports a simulated world into a scratch program folder with a Japanese name.
// The Windows check runs it under wine on a program folder imported through the stand-in
// JV-Link component and compares what it leaves with the Linux run of the same; these
// environment variables name its inputs and outputs there:
//   KORVANE_WINDOW_RUN_HOME    the program folder (imported)
//   KORVANE_WINDOW_RUN_DAY     the race day, yyyymmdd (default: the newest day in the date box)
//   KORVANE_WINDOW_RUN_PLUGIN  the folder to install the plug-in stand-in into (created)
//   KORVANE_WINDOW_RUN_PDF     the report's PDF
//   KORVANE_WINDOW_RUN_PNG     the main window's picture
// On Windows the plug-in's folder is found as installed programs are: from its uninstall key
// under HKEY_LOCAL_MACHINE, which the test writes as the plug-in's installer would.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "../support/ImportedFeed.h"
#include "../support/RecordingPorts.h"
#include "GridView.h"
#include "GuiSession.h"
#include "KaimeForm.h"
#include "MainWindow.h"
#include "PrintPreview.h"
#include "app/Files.h"
#include "bets/BetTypes.h"
#include "bets/VoteFile.h"
#include "text/Cp932.h"
#include "workbench/PrintCommands.h"

using namespace kv;
using namespace kv::gui;

namespace {

fs::path PathOf(const QString& s) { return PathFromUtf8(s.toStdString()); }

// The value of an environment variable naming a file or folder; empty when unset.
QString EnvPath(const char* name) { return qEnvironmentVariable(name); }

#ifdef _WIN32
// What the plug-in's installer leaves: its folder as "Inno Setup: App Path" of its uninstall key.
bool RegisterPluginFolder(const QString& folder) {
  const std::wstring key =
      QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavoro投票プラグイン２_is1").toStdWString();
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring value = QDir::toNativeSeparators(folder).toStdWString();
  const LSTATUS r = RegSetValueExW(h, L"Inno Setup: App Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}
#endif

QString StandInProgram() {
#ifdef _WIN32
  return QCoreApplication::applicationDirPath() + QStringLiteral("/vote_plugin_standin.exe");
#else
  return QCoreApplication::applicationDirPath() + QStringLiteral("/vote_plugin_standin");
#endif
}

// The stand-in's record, "key<TAB>value" per line.
QMap<QString, QString> ReadRecord(const QString& file) {
  QMap<QString, QString> out;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    out.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
  return out;
}

// Two spellings of one folder (separators, letter case on Windows, a trailing separator).
bool SameFolder(const QString& a, const QString& b) {
  const QString x = QDir::cleanPath(QDir::fromNativeSeparators(a)), y = QDir::cleanPath(QDir::fromNativeSeparators(b));
#ifdef _WIN32
  return x.compare(y, Qt::CaseInsensitive) == 0;
#else
  return x == y;
#endif
}

}  // namespace

class WindowRunTest : public QObject {
  Q_OBJECT
 private slots:
  void fromTheDateBoxToTheVoteAndThePrintedReport();
};

void WindowRunTest::fromTheDateBoxToTheVoteAndThePrintedReport() {
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  std::unique_ptr<test::SimulatedFeed> world;
  fs::path prog;
  if (const QString home = EnvPath("KORVANE_WINDOW_RUN_HOME"); !home.isEmpty()) {
    prog = PathOf(home);
  } else {
    // Six weeks of history, final odds on the last day.
    const sim::Date last{2025, 11, 30}, oddsFrom{2025, 11, 29};
    world = std::make_unique<test::SimulatedFeed>(sim::Date{2025, 10, 18}, last, &oddsFrom);
    prog = PathOf(scratch.path()) / PathFromUtf8("競馬/Korvane2");
    QCOMPARE(test::ImportFeed(world->feed, prog, world->now, world->from), AccumulatedImport::Outcome::Completed);
  }
  const QString pluginDir = EnvPath("KORVANE_WINDOW_RUN_PLUGIN").isEmpty()
                                ? scratch.filePath(QStringLiteral("Tavoro投票プラグイン２"))
                                : EnvPath("KORVANE_WINDOW_RUN_PLUGIN");
  QVERIFY(QDir().mkpath(pluginDir + QStringLiteral("/kaime")));
  const QString plugin = pluginDir + QLatin1Char('/') + QString::fromLatin1(kVotePluginProgram);
  QFile::remove(plugin);
  QVERIFY2(QFile::copy(StandInProgram(), plugin), qPrintable(StandInProgram()));
  QFile::remove(pluginDir + QStringLiteral("/started.txt"));

  {
    // The plug-in's folder: on Windows left for the start-up to find where the installer
    // recorded it; elsewhere set as the user would in ﾕｰｻﾞｰ指定.
    Settings settings(prog);
    (void)settings.Load();
#ifdef _WIN32
    QVERIFY(settings.WriteText("Dir", "TavoroTohyo2", ""));
    QVERIFY(RegisterPluginFolder(pluginDir));
#else
    QVERIFY(settings.WriteText("Dir", "TavoroTohyo2", PathToCp932(PathOf(pluginDir))));
#endif
  }

  test::RecordingUi ui;
  GuiSession session(prog, &ui);
  QVERIFY(session.Start());
  Workbench& wb = session.Bench();
  MainWindow& w = session.Window();
  w.resize(1000, 720);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(SameFolder(QString::fromStdString(ToUtf8(wb.GetSettings().GetText("Dir", "TavoroTohyo2"))), pluginDir));

  // The day from the date box, as a click on it loads it.
  auto* dates = w.findChild<QComboBox*>(QStringLiteral("DateCombo"));
  QVERIFY(dates && dates->count() > 0);
  int dayIndex = 0;
  if (const QString day = qEnvironmentVariable("KORVANE_WINDOW_RUN_DAY"); !day.isEmpty()) {
    dayIndex = dates->findText(QString::fromStdString(ToUtf8(DayNameFromDate(day.toStdString()))));
    QVERIFY2(dayIndex >= 0, qPrintable(day));
  }
  dates->setCurrentIndex(dayIndex);
  emit dates->activated(dayIndex);
  auto* races = w.findChild<QListWidget*>(QStringLiteral("RaceList"));
  QVERIFY(races);
  QTRY_VERIFY(races->count() > 0);
  races->setCurrentRow(races->count() - 1);  // the day's last race in the list
  QTRY_COMPARE(wb.SelectedListIndex(), races->count() - 1);

  // Every runner an axis, the bet window's win tab, an amount for the race, then the vote.
  auto* all = w.findChild<QPushButton*>(QStringLiteral("MarkAllButton24"));
  QVERIFY(all);
  all->click();
  w.findChild<QPushButton*>(QStringLiteral("KaimeFormButton"))->click();
  auto* form = w.findChild<KaimeForm*>(QStringLiteral("KaimeForm"));
  QTRY_VERIFY(form && form->isVisible());
  form->Tabs()->setCurrentIndex(Index(BetType::Win));
  auto* amount = form->findChild<QLineEdit*>(QStringLiteral("AmountEdit"));
  QVERIFY(amount);
  amount->clear();
  QTest::keyClicks(amount, QStringLiteral("10000"));
  QVERIFY(form->Grid(BetType::Win)->GridModel()->rowCount() > 1);
  ui.Clear();
  form->findChild<QPushButton*>(QStringLiteral("TavoroTohyo2Button"))->click();
  QCOMPARE(ui.Count(test::RecordingUi::Kind::Ask), 1);  // the confirmation, answered yes
  const QStringList written = QDir(pluginDir + QStringLiteral("/kaime")).entryList(QDir::Files);
  QCOMPARE(written.size(), 1);
  const QString voteFile = pluginDir + QStringLiteral("/kaime/") + written[0];

  // The plug-in started through the shell: the vote file's path its parameter, its own folder
  // its working folder, the file complete when it read it.
  const QString record = pluginDir + QStringLiteral("/started.txt");
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
  const QMap<QString, QString> started = ReadRecord(record);
  QVERIFY2(SameFolder(started.value(QStringLiteral("parameter")), voteFile),
           qPrintable(started.value(QStringLiteral("parameter"))));
  QVERIFY2(SameFolder(started.value(QStringLiteral("folder")), pluginDir), qPrintable(started.value(QStringLiteral("folder"))));
  QCOMPARE(started.value(QStringLiteral("file")).toLongLong(), QFileInfo(voteFile).size());
  QVERIFY(QFileInfo(voteFile).size() > 0);

  // The main window as the window system shows it: not blank.
  const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
  QVERIFY(!shot.isNull() && shot.width() > 200 && shot.height() > 200);
  QSet<QRgb> colours;
  QHash<QRgb, int> counts;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) {
      colours.insert(shot.pixel(x, y));
      ++counts[shot.pixel(x, y)];
    }
  int commonest = 0;
  for (const int c : counts) commonest = std::max(commonest, c);
  const int sampled = ((shot.height() + 1) / 2) * ((shot.width() + 1) / 2);
  QVERIFY2(colours.size() >= 16, qPrintable(QString::number(colours.size())));
  QVERIFY2(commonest < sampled * 9 / 10, "one colour covers nine tenths of the window");
  if (const QString png = EnvPath("KORVANE_WINDOW_RUN_PNG"); !png.isEmpty()) QVERIFY(shot.save(png));

  // The analysis report from its preview into a PDF: one page per race of the list.
  const std::optional<PrintDocument> doc = ReportPrint(wb);
  QVERIFY(doc);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = EnvPath("KORVANE_WINDOW_RUN_PDF").isEmpty() ? scratch.filePath(QStringLiteral("report.pdf"))
                                                                   : EnvPath("KORVANE_WINDOW_RUN_PDF");
  printer.setOutputFileName(pdf);
  {
    PrintPreview preview(wb, printer, *doc);
    QCOMPARE(preview.PageCount(), races->count());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.findChild<QPushButton*>(QStringLiteral("PrintAllButton"))->click();
    preview.accept();
  }
  QFile out(pdf);
  QVERIFY(out.open(QIODevice::ReadOnly));
  QVERIFY(out.read(5) == "%PDF-");
  QVERIFY(out.size() > 10000);
  form->close();
  QVERIFY(w.close());
}

QTEST_MAIN(WindowRunTest)
#include "WindowRunTest.moc"
