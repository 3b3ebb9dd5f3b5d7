#include "GuiSession.h"

#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <cstdlib>

#include "Feed.h"
#include "GuiFonts.h"
#include "MainWindow.h"
#include "ScreenFit.h"
#include "app/Files.h"
#include "app/Settings.h"
#include "jvlink/StartupChecks.h"
#include "text/Cp932.h"
#include "workbench/FeedJVLink.h"

namespace kv::gui {

bool ParseGuiOptions(const QStringList& args, GuiOptions& out, QString& error) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--home")) {
      if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
        error = QStringLiteral("--home needs a folder");
        return false;
      }
      out.home = PathFromUtf8(args[++i].toStdString());
    } else if (a.startsWith(QLatin1String("--home="))) {
      const QString dir = a.mid(7);
      if (dir.isEmpty()) {
        error = QStringLiteral("--home needs a folder");
        return false;
      }
      out.home = PathFromUtf8(dir.toStdString());
    } else if (a == QLatin1String("--demo")) {
      out.demo = true;
    } else if (a == QLatin1String("--clock")) {
      const std::string text = i + 1 < args.size() ? args[i + 1].toStdString() : std::string();
      const std::optional<DateTime> t = ParseClockText(text, LocalClock().Now());
      if (!t) {
        error = QStringLiteral("--clock needs \"YYYY-MM-DD HH:MM\" or a time of day as HH:MM");
        return false;
      }
      if (text.size() > 8)
        out.clock.start = *t;
      else
        out.clock.startMinutes = t->hour * 60 + t->minute;
      ++i;
    } else if (a == QLatin1String("--speed")) {
      bool ok = false;
      const double speed = i + 1 < args.size() ? args[i + 1].toDouble(&ok) : 0.0;
      if (!ok || speed <= 0 || speed > 10000) {
        error = QStringLiteral("--speed needs a factor above 0 (at most 10000)");
        return false;
      }
      out.clock.speed = speed;
      ++i;
    } else {
      error = QStringLiteral("unknown argument: ") + a;
      return false;
    }
  }
  if (out.demo && out.home) {
    error = QStringLiteral("--demo and --home cannot be combined");
    return false;
  }
  return true;
}

fs::path DemoProgramFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "korvane2-demo";
  // The user's data folder: ~/.local/share here, the local application data folder on Windows.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty()) return PathFromUtf8(data.toStdString()) / "korvane2-demo";
  return fs::temp_directory_path() / "korvane2-demo";
}

bool PrepareDemo(const fs::path& prog, UiPort& ui) { return PrepareDemoFolder(prog, ui); }

bool WriteDemoFeed(const DemoFeedRequest& request, std::string& error) {
  const sim::Date today{request.today.year, request.today.month, request.today.day};
  sim::FeedStats stats;
  return sim::GenerateFeed(sim::DemoFeedOptions(request.feed.string(), today, request.timeseries.string()), stats,
                           error);
}

GuiSession::GuiSession(fs::path progDir, UiPort* ui, const ClockOptions& clock)
    : progDir_(std::move(progDir)), ui_(ui ? ui : &qtUi_), clockOptions_(clock) {
  if (clock.Simulated()) {
    DateTime start = clock.start ? *clock.start : localClock_.Now();
    if (clock.startMinutes) {
      start.hour = *clock.startMinutes / 60;
      start.minute = *clock.startMinutes % 60;
      start.second = start.msec = 0;
    }
    // Held until the window is ready for input: a demo written and imported meanwhile takes no
    // time of the simulated day.
    simulatedClock_ = std::make_unique<SimulatedClock>(localClock_, start, clock.speed, /*held=*/true);
    clock_ = simulatedClock_.get();
  }
  Settings settings(progDir_);
  (void)settings.Load();  // a problem with the file is reported by the workbench's start-up
  // The component's dialogs belong to the main window once it is there.
  ComJVLinkOptions com;
  com.parentWindow = [this]() -> std::intptr_t { return window_ ? static_cast<std::intptr_t>(window_->winId()) : 0; };
  jv_ = MakeJVLink(ChosenJVLinkSource(settings), settings, *clock_, std::move(com));
  if (!jv_) {
    // com named by the settings on a system without COM: the feed serves instead.
    ui_->Warning(J("JV-Link（COM）はWindowsでのみ使えます。データフォルダのJV-Linkを使います。"));
    jv_ = MakeFeedJVLink(settings, *clock_);
  }
  wb_ = std::make_unique<Workbench>(progDir_, *ui_, *clock_, *jv_, desktop_);
  WatchFeedFolder(*wb_);
}

void GuiSession::StartClock() {
  if (simulatedClock_) simulatedClock_->Run();
}

GuiSession::~GuiSession() {
  window_.reset();
}

bool GuiSession::Start() {
  if (!CheckJVLinkPresent(*jv_, *ui_)) return false;
  QApplication::setApplicationName(QString::fromLatin1(kProgramTitle));
  if (!wb_->Start()) return false;
  const Settings& settings = wb_->GetSettings();
  if (const std::string bad = BadJVLinkSourceMessage(settings); !bad.empty()) ui_->Warning(bad);
  if (const std::string missing = MissingFeedFolderMessage(settings);
      !missing.empty() && ChosenJVLinkSource(settings) == JVLinkSource::Replay)
    ui_->Warning(missing);
  window_ = std::make_unique<MainWindow>(*wb_, ui_ == &qtUi_ ? &qtUi_ : nullptr);
  window_->PlaceFromSettings();
  if (clockOptions_.Simulated()) window_->ShowSimulatedClock(clockOptions_.speed);
  return true;
}

bool GuiSession::SetUpDemo(const DemoFeedWriter& writer) {
  struct RunClockAfter {
    GuiSession& s;
    ~RunClockAfter() { s.StartClock(); }
  } runClockAfter{*this};
  if (!DemoSetUpPending(wb_->GetSettings())) return true;
  wb_->OnShown();  // JV-Link is initialised before the import opens it
  window_->setEnabled(false);
  // Through the workbench's JV-Link, so the timers that tick meanwhile know its read cycle is open.
  const DemoSetUp result = kv::SetUpDemo(wb_->GetSettings(), *ui_, *clock_, wb_->JV(), writer);
  window_->setEnabled(true);
  if (result != DemoSetUp::Done) return false;
  wb_->BuildDayList();
  static const std::string kReady = J("デモ用データの準備ができました。日付を選んでください。");
  ui_->Status(kReady);
  return true;
}

bool SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QString::fromLatin1(kProgramTitle));
  // Fusion draws the grids' heading colours, which the platform styles may ignore.
  QApplication::setStyle(QStringLiteral("Fusion"));
  InstallScreenFit(app);
  InstallShippedFonts(QCoreApplication::applicationDirPath());
  auto* qt = new QTranslator(&app);
  // Qt's own folder, else the "translations" folder beside the program (the Windows package).
  if (!qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      !qt->load(QStringLiteral("qtbase_ja"), QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
    return false;
  QApplication::installTranslator(qt);
  return true;
}

namespace {

// When the environment names a file in KORVANE_WINDOW_STATE, the window, once ready for input,
// writes its title and the days of its date box there (UTF-8, "title\t…" then one "day\t…" line
// per day): what a script starting the program sees on the screen, without reading pixels.
void WriteWindowState(const MainWindow& w) {
  const QString file = qEnvironmentVariable("KORVANE_WINDOW_STATE");
  if (file.isEmpty()) return;
  QString text = QStringLiteral("title\t") + w.windowTitle() + QLatin1Char('\n');
  if (const auto* dates = w.findChild<QComboBox*>(QStringLiteral("DateCombo")))
    for (int i = 0; i < dates->count(); ++i) text += QStringLiteral("day\t") + dates->itemText(i) + QLatin1Char('\n');
  (void)WriteFileAtomic(PathFromUtf8(file.toStdString()), text.toStdString());
}

}  // namespace

int RunWorkbench(int argc, char** argv) {
  IgnoreFileSizeSignal();  // a full file-size limit fails the write with a message, not the program
  QApplication app(argc, argv);
  // Without the translations installed the standard buttons stay in English; the program runs.
  (void)SetUpApplication(app);
  GuiOptions options;
  QString error;
  if (!ParseGuiOptions(app.arguments().mid(1), options, error)) {
    QMessageBox::critical(nullptr, QString::fromLatin1(kProgramTitle),
                          error + QStringLiteral("\n\nkorvane2 [--home DIR | --demo] [--clock \"YYYY-MM-DD HH:MM\" | "
                                                 "--clock HH:MM] [--speed N]"));
    return 2;
  }
  fs::path prog = options.demo ? DemoProgramFolder() : ChooseProgramFolder(options.home);
  if (options.demo) {
    QtUiPort ui;
    if (!PrepareDemo(prog, ui)) return 1;
  }
  GuiSession session(prog, nullptr, options.clock);
  if (!session.Start()) return 1;
  session.Window().show();
  // The demo's feed is written and imported once the window is on the screen; the simulated
  // clock runs from when the window is ready for input.
  if (options.demo)
    QTimer::singleShot(0, &session.Window(), [&session] {
      session.SetUpDemo();
      WriteWindowState(session.Window());
    });
  else
    QTimer::singleShot(0, &session.Window(), [&session] {
      session.StartClock();
      WriteWindowState(session.Window());
    });
  return app.exec();
}

}  // namespace kv::gui
