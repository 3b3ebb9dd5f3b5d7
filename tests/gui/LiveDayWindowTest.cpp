// The demo's live race day in the main window on a simulated clock set to 10:00: the count-down
// shows, 直前ﾚｰｽ selects the first race that has not started, and 速報ｵｯｽﾞ puts the race's
// current odds into the entry table. And a past day replayed on a dated clock through its
// morning: the tab オッズ推移 of an afternoon race draws a line per runner, not a dot. And the
// import dialog run over today's live morning while the window's timer keeps ticking inside its
// read loop: no tick opens a second read cycle or tells of a refused one, and the timers go on.
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineSeries>
#include <QTabWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../support/RecordingPorts.h"
#include "Feed.h"
#include "GridView.h"
#include "GuiSession.h"
#include "ImportDialog.h"
#include "MainWindow.h"
#include "OddsChartPage.h"
#include "app/ErrorLog.h"
#include "jvlink/JVData_Structure.h"
#include "text/Cp932.h"
#include "text/Field.h"
#include "text/Format.h"

using namespace kv;
using namespace kv::gui;

namespace {

// A small world: a week of history (the race card comes the day before), then today live.
bool WriteSmallDemo(const DemoFeedRequest& r, std::string& error) {
  const sim::Date today{r.today.year, r.today.month, r.today.day};
  sim::FeedOptions o;
  o.out = r.feed.string();
  o.seed = 3;
  o.from = today.Plus(-7);
  o.to = today.Plus(-1);
  o.hasToday = true;
  o.today = today;
  o.recentWeeks = 1;
  sim::FeedStats stats;
  return sim::GenerateFeed(o, stats, error);
}

}  // namespace

class LiveDayWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void liveDayAtTenInTheMorning();
  void replayedMorningDrawsOddsLines();
  void importWhileTheTimersTick();
};

void LiveDayWindowTest::liveDayAtTenInTheMorning() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  const fs::path prog = fs::path(home.path().toStdString()) / "demo";
  test::RecordingUi ui;
  QVERIFY(PrepareDemo(prog, ui));
  ClockOptions clock;
  clock.startMinutes = 10 * 60;
  GuiSession session(prog, &ui, clock);
  QVERIFY(session.Start());
  MainWindow& w = session.Window();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(w.windowTitle().contains(QStringLiteral("模擬時計")));
  QVERIFY(session.SetUpDemo(WriteSmallDemo));

  Workbench& wb = session.Bench();
  const DateTime now = wb.GetClock().Now();
  QCOMPARE(now.hour, 10);
  auto* date = w.findChild<QComboBox*>(QStringLiteral("DateCombo"));
  QVERIFY(date && date->count() > 0);
  const QString today = QStringLiteral("%1年%2月%3日")
                            .arg(now.year)
                            .arg(now.month, 2, 10, QLatin1Char('0'))
                            .arg(now.day, 2, 10, QLatin1Char('0'));
  QCOMPARE(date->itemText(0), today);
  date->setCurrentIndex(0);
  emit date->activated(0);
  QVERIFY(wb.RaceList().size() >= 12);

  // 直前ﾚｰｽ: the earliest race whose post time is still ahead of 10:00.
  auto* next = w.findChild<QPushButton*>(QStringLiteral("NextRaceButton"));
  QVERIFY(next);
  next->click();
  const RaceDayModel& day = *wb.Day();
  const std::string clockHhmm = Fmt("%02d%02d", wb.GetClock().Now().hour, wb.GetClock().Now().minute);
  std::string firstAhead = "9999";
  int expected = -1;
  for (size_t i = 0; i < wb.RaceSlots().size(); ++i) {
    const std::string post(Fld(day.Race(wb.RaceSlots()[i]), kRA_PostTime));
    if (clockHhmm < post && post < firstAhead) {
      firstAhead = post;
      expected = static_cast<int>(i);
    }
  }
  QVERIFY(expected >= 0);
  QCOMPARE(wb.SelectedListIndex(), expected);
  QCOMPARE(w.findChild<QListWidget*>(QStringLiteral("RaceList"))->currentRow(), expected);

  // The count-down of the selected race.
  auto* remain = w.findChild<QLabel*>(QStringLiteral("RemainTimeLabel"));
  QVERIFY(remain);
  QTRY_VERIFY(remain->text().startsWith(QStringLiteral("発走までの残り時間：")));
  QVERIFY(remain->isVisible());

  // 速報ｵｯｽﾞ: the odds column of the entry table fills.
  auto* entry = w.findChild<GridView*>(QStringLiteral("EntryGrid"));
  int oddsCol = -1;
  for (int c = 0; c < entry->model()->columnCount(); ++c)
    if (entry->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ｵｯｽﾞ") ||
        entry->model()->index(0, c).data().toString() == QStringLiteral("ｵｯｽﾞ"))
      oddsCol = c;
  QVERIFY(oddsCol >= 0);
  auto* odds = w.findChild<QPushButton*>(QStringLiteral("OddsFetchButton"));
  QVERIFY(odds);
  odds->click();
  const int firstRunnerRow = entry->model()->index(0, oddsCol).data().toString() == QStringLiteral("ｵｯｽﾞ") ? 1 : 0;
  bool ok = false;
  const double value = entry->model()->index(firstRunnerRow, oddsCol).data().toString().trimmed().toDouble(&ok);
  QVERIFY2(ok && value > 0, qPrintable(entry->model()->index(firstRunnerRow, oddsCol).data().toString()));
  QVERIFY(day.OutData(wb.RaceSlots()[static_cast<size_t>(expected)]).WinOdds[0] > 0);
}

void LiveDayWindowTest::replayedMorningDrawsOddsLines() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  const fs::path prog = fs::path(home.path().toStdString()) / "replay";
  test::RecordingUi ui;
  QVERIFY(PrepareDemo(prog, ui));
  ClockOptions clock;
  clock.start = DateTime{2025, 12, 6, 9, 0, 0, 0};
  clock.speed = 1200;
  GuiSession session(prog, &ui, clock);
  QVERIFY(session.Start());
  MainWindow& w = session.Window();
  w.resize(1000, 760);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  Workbench& wb = session.Bench();
  QVERIFY(session.SetUpDemo(WriteSmallDemo));  // the clock stood at 09:00 while the world was written
  const DateTime ready = wb.GetClock().Now();
  QCOMPARE(ready.day, 6);
  QVERIFY2(ready.hour == 9 && ready.minute < 10, qPrintable(QStringLiteral("%1:%2").arg(ready.hour).arg(ready.minute)));

  auto* date = w.findChild<QComboBox*>(QStringLiteral("DateCombo"));
  QCOMPARE(date->itemText(0), QStringLiteral("2025年12月06日"));
  date->setCurrentIndex(0);
  emit date->activated(0);
  QVERIFY(wb.RaceList().size() >= 12);

  // On a window 1,000 pixels wide the entry table shows the odds and their rank without scrolling.
  auto* entry = w.findChild<GridView*>(QStringLiteral("EntryGrid"));
  QVERIFY(entry);
  int oddsCol = -1;
  for (int c = 0; c < entry->model()->columnCount(); ++c)
    if (entry->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ｵｯｽﾞ")) oddsCol = c;
  QVERIFY(oddsCol >= 0);
  const int rightEdge = entry->columnViewportPosition(oddsCol + 1) + entry->columnWidth(oddsCol + 1);
  QVERIFY2(rightEdge <= entry->viewport()->width(),
           qPrintable(QStringLiteral("the odds rank ends at %1, the table shows %2 (race list %3)")
                          .arg(rightEdge)
                          .arg(entry->viewport()->width())
                          .arg(w.findChild<QWidget*>(QStringLiteral("RaceListPanel"))->width())));

  QTRY_VERIFY_WITH_TIMEOUT(wb.GetClock().Now().hour >= 11, 60000);

  // The last race of the list runs in the afternoon: its odds were fetched every ten minutes.
  auto* races = w.findChild<QListWidget*>(QStringLiteral("RaceList"));
  races->setCurrentRow(races->count() - 1);
  auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("AnalysisTabs"));
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("オッズ推移")) tabs->setCurrentIndex(i);
  auto* page = w.findChild<OddsChartPage*>(QStringLiteral("OddsChartPage"));
  QVERIFY(page && page->isVisible());
  QTest::qWait(100);
  // The runners are lines, nearly all of three points or more (a runner scratched during the
  // morning may have been seen once).
  int runners = 0, long3 = 0;
  for (QAbstractSeries* s : page->ChartView()->chart()->series()) {
    auto* line = qobject_cast<QLineSeries*>(s);
    if (!line || line->name().contains(QStringLiteral("発走"))) continue;
    ++runners;
    long3 += line->count() >= 3;
  }
  QVERIFY(runners >= 5);
  QVERIFY2(long3 * 4 >= runners * 3, qPrintable(QStringLiteral("%1 of %2").arg(long3).arg(runners)));
  // On the screen: the chart is drawn in more than a handful of colours (one per runner's line).
  const QImage shot = page->ChartView()->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
  QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

void LiveDayWindowTest::importWhileTheTimersTick() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  const fs::path prog = fs::path(home.path().toStdString()) / "import";
  test::RecordingUi ui;
  QVERIFY(PrepareDemo(prog, ui));
  ClockOptions clock;
  clock.start = DateTime{2025, 12, 6, 9, 30, 0, 0};
  clock.speed = 1200;  // a tick every 10 ms, 12 clock seconds apart: the change timer is due every 250 ms
  GuiSession session(prog, &ui, clock);
  QVERIFY(session.Start());
  MainWindow& w = session.Window();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  Workbench& wb = session.Bench();
  QVERIFY(session.SetUpDemo(WriteSmallDemo));
  auto* date = w.findChild<QComboBox*>(QStringLiteral("DateCombo"));
  QCOMPARE(date->itemText(0), QStringLiteral("2025年12月06日"));
  date->setCurrentIndex(0);
  emit date->activated(0);
  QVERIFY(wb.RaceList().size() >= 12);

  // The window's own timer, watched: how many of its ticks came while a read cycle was open.
  auto* liveTimer = w.findChild<QTimer*>(QStringLiteral("LiveTimer"));
  QVERIFY(liveTimer);
  int ticksInsideCycle = 0;
  connect(liveTimer, &QTimer::timeout, liveTimer, [&] { ticksInsideCycle += wb.JVCycleOpen(); });

  // ＪＶデータ取込 with set-up data from before the world: every file read again while the clock runs on.
  AccumulatedImport::Outcome outcome = AccumulatedImport::Outcome::NotRun;
  QTimer::singleShot(0, this, [&] {
    auto* dlg = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->findChild<QRadioButton*>(QStringLiteral("SetupDataRadio"))->setChecked(true);
    dlg->findChild<QDateTimeEdit*>(QStringLiteral("FromDateEdit"))->setDateTime(QDateTime(QDate(2025, 11, 1), QTime(0, 0)));
    dlg->StartButton()->click();
    for (int waited = 0; dlg->Controller().Busy() && waited < 120000; waited += 10) QTest::qWait(10);
    outcome = dlg->Controller().GetOutcome();
    dlg->accept();
  });
  w.findChild<QPushButton*>(QStringLiteral("JVImportButton"))->click();
  QCOMPARE(outcome, AccumulatedImport::Outcome::Completed);
  QVERIFY(ticksInsideCycle > 0);

  // The timers go on once the dialog is closed: more races get their odds.
  const RaceDayModel& day = *wb.Day();
  auto withOdds = [&] {
    int n = 0;
    for (int slot : wb.RaceSlots()) n += day.OutData(slot).WinOdds[0] > 0;
    return n;
  };
  const int before = withOdds();
  QTRY_VERIFY_WITH_TIMEOUT(withOdds() > before, 30000);
  // No refused open was told or logged.
  for (const auto& e : ui.events) QVERIFY2(e.text.find("-202") == std::string::npos, qPrintable(Q(e.text)));
  std::string log;
  (void)ReadFile(ErrorLogPath(prog), log);
  QVERIFY2(log.find("-202") == std::string::npos, qPrintable(Q(log)));
}

QTEST_MAIN(LiveDayWindowTest)
#include "LiveDayWindowTest.moc"
