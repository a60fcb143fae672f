// Starts the program's four windows the way app/main.cpp does, drives them
// through the controllers' public slots and writes PNGs of the screens.
//
//   screenshots [--offline] OUTDIR     writes the screenshots into OUTDIR
//   screenshots --idle-check SECONDS   visits every page, returns home and
//                                      reports what draws and ticks while the
//                                      main window sits idle there
//
// Online (the default) a loopback server answers the connectivity check and
// serves the speed-test fixture page, so the splash shows while the hidden
// browser reads it. --offline points the check at a closed loopback port and
// stores the fixture's figures directly. Nothing leaves the machine. A
// screen that cannot be taken (its window not shown, the grab failing, the
// window not maximising) is reported and left out.

#include "app/Forms.h"
#include "views/Splash.view.h"
#include "helpers/Helpers.HelpsAll.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/LottieItem.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Report.View.h"
#include "views/Widgets.View.h"

#include "tests/tools/WindowTest.h"
#include "tools/ProgramHarness.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

void Say(const QString &text)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
}

class TShooter
{
public:
    explicit TShooter(const QString &dir) : FDir(dir) {}

    void Shot(TForm *form, const QString &name)
    {
        if (!form || !form->Window() || !form->Window()->isVisible()) {
            Skip(name, QStringLiteral("window not shown"));
            return;
        }
        const QImage image = form->Window()->grabWindow();
        const QString path = FDir.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            Skip(name, QStringLiteral("grab failed"));
            return;
        }
        Say(QStringLiteral("wrote %1 (%2 x %3)").arg(path).arg(image.width()).arg(image.height()));
        ++FWritten;
    }
    void Skip(const QString &name, const QString &why)
    {
        Say(QStringLiteral("skipped %1: %2").arg(name, why));
        ++FSkipped;
    }
    int Written() const { return FWritten; }
    int Skipped() const { return FSkipped; }

private:
    QDir FDir;
    int FWritten = 0;
    int FSkipped = 0;
};

// The buttons a screen reader finds in a window, by accessible name.
void CollectButtons(QAccessibleInterface *node, QStringList &names, int depth = 0)
{
    if (!node || depth > 64)
        return;
    if (node->role() == QAccessible::Button && !node->state().invisible)
        names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        CollectButtons(node->child(i), names, depth + 1);
}

void ListAccessibleButtons(TForm *form)
{
    QStringList names;
    CollectButtons(QAccessible::queryAccessibleInterface(form->Window()), names);
    Say(QStringLiteral("screen reader, %1 buttons: %2").arg(form->Window()->objectName(), names.join(QStringLiteral(" | "))));
}

void PressKey(QWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

void ClickAt(QWindow *window, const QPoint &at)
{
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

bool HandOver()
{
    if (!WaitFor([] { return FormMain && FormMain->Visible(); }, 60000)) {
        Say(QStringLiteral("the main window never showed"));
        return false;
    }
    WaitFor([] { return FormMain->Window()->isExposed(); }, 5000);
    return true;
}

// Without a reading from the browser (offline, or no engine), the fixture's
// figures are stored as the browser would have stored them.
void EnsureMeasurement()
{
    if (!TSpeedTest::FSpeedTestData.UserIP.isEmpty())
        return;
    TSpeedTest::FSpeedTestData = TSpeedTest::ExtractSpeedTestData(QString::fromUtf8(Fixture("measured.html")));
    Say(QStringLiteral("stored the fixture's measurement directly"));
}

int TakeScreenshots(TApplication &app, const QString &dir, bool offline)
{
    TShooter shooter(dir);
    app.CreateForms();
    app.MainForm()->Show();

    // Splash: visible until the hand-over (at once when offline).
    WaitFor([] { return FormSplash && FormSplash->Window()->isExposed(); }, 5000);
    Wait(offline ? 0 : 1500);
    bool splashShot = false;
    if (FormSplash && FormSplash->Visible()) {
        shooter.Shot(FormSplash, QStringLiteral("01-splash"));
        splashShot = true;
    }

    if (!HandOver())
        return 1;
    EnsureMeasurement();
    // The first-show message goes away after seven seconds.
    Wait(offline ? 8000 : 1500);
    shooter.Shot(FormMain, QStringLiteral("02-home"));
    ListAccessibleButtons(FormMain);

    // Speed page at rest, once the 2 s poll has filled the network row.
    FormMain->FConexaoNet = true;
    FormMain->BtnTesteVelocidadeClick();
    Wait(2500);
    shooter.Shot(FormMain, QStringLiteral("03-speed-rest"));
    FormMain->SkAniStartClick();
    // Three seconds of the start animation, then the download count-up.
    Wait(7000);
    shooter.Shot(FormMain, QStringLiteral("04-speed-counting"));
    // Let the replay run out so later screens start from rest.
    WaitFor([] { return FormMain->SkLblTitle() == QLatin1String("Teste de Velocidade"); }, 60000);

    // Network page: a harmless command with a few seconds of output.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, QStringLiteral("ping -c 5 -i 0.5 127.0.0.1")}});
    FormMain->BtnOutrosTestesClick();
    Wait(500);
    // The click waits for the command while messages keep flowing; the shot
    // is taken from inside that wait, with the card up.
    QTimer::singleShot(1800, FormMain, [&shooter] { shooter.Shot(FormMain, QStringLiteral("05-network-processing")); });
    FormMain->BtnTestPingClick();
    WaitFor([] { return !FormMain->TimerProcessando.isActive(); }, 10000);
    Wait(500);
    shooter.Shot(FormMain, QStringLiteral("06-network-output"));

    // Enough output for the scroll bar; then output long enough for the
    // panel's line view.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, QStringLiteral("seq 1 60")},
                                                     {ntShowArpTable, QStringLiteral("seq 1 5000")}});
    FormMain->BtnInfosRedeClick();
    Wait(500);
    FormMain->BtnDataNetworkClick();
    WaitFor([] { return !FormMain->TimerProcessando.isActive(); }, 10000);
    Wait(300);
    shooter.Shot(FormMain, QStringLiteral("20-network-scroll-bar"));
    FormMain->BtnTabelaEnderecoClick();
    WaitFor([] { return !FormMain->TimerProcessando.isActive(); }, 10000);
    Wait(300);
    shooter.Shot(FormMain, QStringLiteral("21-network-long-output"));

    // The overlay of an elevated repair, then the copy toast over it: the
    // Windows texts first, whatever system takes the shots.
    TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Windows);
    FormMain->BtnRepararWMIClick();
    Wait(1200);
    shooter.Shot(FormMain, QStringLiteral("07-overlay"));
    FormWidgets->BtnCopyCodeClick();
    Wait(1800);
    shooter.Shot(FormMain, QStringLiteral("08-toast"));
    FormWidgets->SkSvgCloseClick();
    Wait(4000);

    // The Linux overlay: a script for a terminal with sudo, and the sentence
    // that stands in for a script Linux has no equivalent of.
    TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Linux);
    FormMain->BtnResetarRedeClick();
    Wait(1200);
    shooter.Shot(FormMain, QStringLiteral("17-overlay-linux"));
    FormWidgets->SkSvgCloseClick();
    FormMain->BtnRepararWMIClick();
    Wait(1200);
    shooter.Shot(FormMain, QStringLiteral("18-overlay-linux-no-equivalent"));
    FormWidgets->SkSvgCloseClick();
    TElevatedCatalogue::SetSystem(std::nullopt);
    Wait(300);

    // A reading taken while the page still measured: the speed page marks it
    // "parcial". The cards show the figures as a finished replay leaves them.
    {
        const TSpeedTestData kept = TSpeedTest::FSpeedTestData;
        const auto showReading = [](const QString &page) {
            TSpeedTest::FSpeedTestData = TSpeedTest::ExtractSpeedTestData(page);
            TSpeedTest::LoadInfosNetwork();
            const TSpeedTestData &data = TSpeedTest::FSpeedTestData;
            const Replay::TCardFigure download = Replay::CardFigure(data.DownloadValue, data.DownloadUnit);
            const Replay::TCardFigure upload = Replay::CardFigure(data.UploadValue, data.UploadUnit);
            FormMain->SetSkLblVelocidadeDownload(download.Text, download.Unit);
            FormMain->SetSkLblVelocidadeUpload(upload.Text, upload.Unit);
            FormMain->SetSkLblPing(data.Latency);
        };
        showReading(QString::fromUtf8(Fixture("live.html")));
        FormMain->BtnTesteVelocidadeClick();
        Wait(1000);
        shooter.Shot(FormMain, QStringLiteral("19-speed-partial"));
        // Figures in the units the page printed, with decimals.
        showReading(QStringLiteral("<div class=\"speed-results-container succeeded\"><div id=\"speed-value\">1.2</div>"
                                   "<div id=\"speed-units\">Gbps</div><span id=\"bufferbloat-value\">31</span>"
                                   "<span id=\"upload-value\">870</span><span id=\"upload-units\"> Kbps </span></div>"
                                   "<span id=\"user-ip\">203.0.113.7</span>"));
        Wait(500);
        shooter.Shot(FormMain, QStringLiteral("22-speed-units"));
        TSpeedTest::FSpeedTestData = kept;
        TSpeedTest::LoadInfosNetwork();
        FormMain->BtnOutrosTestesClick();
        Wait(500);
    }

    FormMain->BtnHomeClick();
    THelpsAll::DiscreetMenssage(FormMain, QStringLiteral("Sem conexão com Internet!!"));
    // The bar is tallest half-way through its seven seconds.
    Wait(3300);
    shooter.Shot(FormMain, QStringLiteral("09-discreet"));
    Wait(4200);

    // Keyboard: Tab through the window commands to the menu, with a shot of
    // each focus mark; Space and Enter work the focused control.
    QWindow *main = FormMain->Window();
    main->requestActivate();
    Wait(200);
    QStringList keyboardFaults;
    PressKey(main, Qt::Key_Tab); // minimise
    Wait(300);
    shooter.Shot(FormMain, QStringLiteral("10-focus-titlebar"));
    PressKey(main, Qt::Key_Tab); // maximise / restore
    PressKey(main, Qt::Key_Space);
    if (!WaitFor([] { return FormMain->Maximized(); }, 3000))
        keyboardFaults << QStringLiteral("Space on the maximise command");
    PressKey(main, Qt::Key_Return);
    if (!WaitFor([] { return !FormMain->Maximized(); }, 3000))
        keyboardFaults << QStringLiteral("Enter on the restore command");
    PressKey(main, Qt::Key_Tab); // close
    PressKey(main, Qt::Key_Tab); // "Início"
    Wait(300);
    shooter.Shot(FormMain, QStringLiteral("11-focus-menu"));
    PressKey(main, Qt::Key_Tab); // "Teste Internet"
    PressKey(main, Qt::Key_Return);
    if (!WaitFor([] { return FormMain->TabConIndex() == TFormMain::TabSpeedTest && !FormMain->Sliding(); }, 3000))
        keyboardFaults << QStringLiteral("Enter on \"Teste Internet\"");
    PressKey(main, Qt::Key_Backtab, Qt::ShiftModifier); // back to "Início"
    PressKey(main, Qt::Key_Space);
    if (!WaitFor([] { return FormMain->TabConIndex() == TFormMain::TabHome && !FormMain->Sliding(); }, 3000))
        keyboardFaults << QStringLiteral("Space on \"Início\"");
    if (keyboardFaults.isEmpty())
        Say(QStringLiteral("keyboard: Tab, Space and Enter work the title bar and the menu"));
    else
        Say(QStringLiteral("keyboard: no effect from ") + keyboardFaults.join(QStringLiteral(", ")));
    FormMain->BtnHomeClick();
    // The user goes on with the mouse: a click on the home picture, which
    // takes no focus, so the menu entry keeps it but shows no focus mark.
    if (QQuickItem *picture = FormMain->Window()->findChild<QQuickItem *>(QStringLiteral("Rectangle2")))
        ClickAt(main, picture->mapToScene(QPointF(40, 40)).toPoint());

    // The link-quality test against loopback targets (the program's own
    // executable runs it, as the button does), then the report over it.
    {
        qputenv("QUILLMAR_GATEWAY", "127.0.0.2");
        qputenv("QUILLMAR_DNS_SERVER", "127.0.0.3");
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../quillmar"));
        TNetwork_Settings::SetCommandTable(TCommandTable{
            {ntLinkQualityTest, QStringLiteral("\"%1\" --link-quality-test 127.0.0.1").arg(QDir::cleanPath(program))}});
        FormMain->BtnOutrosTestesClick();
        Wait(500);
        FormMain->BtnQualidadeConexaoClick();
        Wait(500);
        shooter.Shot(FormMain, QStringLiteral("15-network-linkquality"));
        TReportView::Instance()->BtnRelatorioClick();
        WaitFor([] { return !TReportView::Instance()->Preparing(); }, 10000);
        Wait(800);
        shooter.Shot(FormMain, QStringLiteral("16-report"));
        TReportView::Instance()->SkSvgCloseClick();
        FormMain->BtnHomeClick();
        Wait(500);
    }

    // Maximised: the pages still show no frame. Without a window manager
    // (a bare Xvfb) the state changes but the size does not; the window is
    // then given the screen's size the way a window manager would.
    const QRect normal = FormMain->Window()->geometry();
    FormMain->SkSvgFormResizeClick();
    if (WaitFor([] { return FormMain->Maximized(); }, 5000)) {
        Wait(500);
        if (FormMain->Window()->geometry() == normal)
            FormMain->Window()->setGeometry(FormMain->Window()->screen()->availableGeometry());
        Wait(800);
        shooter.Shot(FormMain, QStringLiteral("12-home-maximised"));
        FormMain->BtnOutrosTestesClick();
        Wait(500);
        shooter.Shot(FormMain, QStringLiteral("13-network-maximised"));
        FormMain->SetRectProcessandoVisible(true);
        Wait(800);
        shooter.Shot(FormMain, QStringLiteral("14-network-processing-maximised"));
        FormMain->SetRectProcessandoVisible(false);
        FormMain->SkSvgFormResizeClick();
        WaitFor([] { return !FormMain->Maximized(); }, 5000);
        FormMain->Window()->setGeometry(normal);
    } else {
        shooter.Skip(QStringLiteral("12-home-maximised"), QStringLiteral("the window did not maximise"));
    }

    // The splash is hidden after the hand-over, not destroyed: when the
    // hand-over came too soon for a shot, it is shown once more for one.
    if (!splashShot && FormSplash) {
        FormSplash->Window()->show();
        WaitFor([] { return FormSplash->Window()->isExposed(); }, 5000);
        Wait(1500);
        shooter.Shot(FormSplash, QStringLiteral("01-splash"));
        FormSplash->Window()->hide();
    }

    Say(QStringLiteral("%1 written, %2 skipped, in %3").arg(shooter.Written()).arg(shooter.Skipped()).arg(dir));
    return 0;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sits on the home page and counts frames drawn and animations ticking.
int IdleCheck(TApplication &app, int seconds)
{
    app.CreateForms();
    app.MainForm()->Show();
    if (!HandOver())
        return 1;
    // Every page once, so their animations have run, then back home; the
    // first-show message runs for seven seconds meanwhile.
    FormMain->BtnTesteVelocidadeClick();
    Wait(1500);
    FormMain->BtnOutrosTestesClick();
    Wait(1500);
    FormMain->BtnHomeClick();
    Wait(6000);

    QList<TForm *> forms = app.Forms();
    QHash<TForm *, int> frames;
    for (TForm *form : forms) {
        if (form && form->Window())
            QObject::connect(form->Window(), &QQuickWindow::frameSwapped, form->Window(), [&frames, form] { ++frames[form]; });
    }
    const double cpuBefore = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    Wait(seconds * 1000);
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = clock.elapsed() / 1000.0;

    int ticking = 0;
    for (TForm *form : app.Forms()) {
        if (!form || !form->Window())
            continue;
        const QString name = form->Window()->objectName();
        std::printf("%-12s visible=%d frames=%d\n", qPrintable(name), form->Window()->isVisible(), frames.value(form));
        for (LottieItem *item : form->Window()->findChildren<LottieItem *>()) {
            std::printf("  %-20s running=%d ticking=%d\n", qPrintable(item->objectName()), item->isRunning(),
                        item->isTicking());
            ticking += item->isTicking();
        }
    }
    std::printf("idle %.1f s: %.3f s CPU (%.2f %%), %d animation(s) ticking\n", wall, cpu, 100.0 * cpu / wall, ticking);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program itself, with the measuring process of the build tree.
    if (qEnvironmentVariableIsEmpty("QUILLMAR_ENGINE_PATH"))
        qputenv("QUILLMAR_ENGINE_PATH", QUILLMAR_BUILT_ENGINE);
    if (qEnvironmentVariableIsEmpty("QUILLMAR_PROBE_PATH"))
        qputenv("QUILLMAR_PROBE_PATH", QUILLMAR_BUILT_PROBE);
    return StartProgram(argc, argv, [](TApplication &app) {
        QStringList args = QApplication::arguments().mid(1);
        const bool offline = args.removeAll(QStringLiteral("--offline")) > 0;
        int idleSeconds = 0;
        if (const int at = args.indexOf(QStringLiteral("--idle-check")); at >= 0) {
            idleSeconds = args.value(at + 1).toInt();
            args.remove(at, std::min<qsizetype>(2, args.size() - at));
        }
        if (args.size() != 1 && idleSeconds <= 0) {
            Say(QStringLiteral("usage: screenshots [--offline] OUTDIR | screenshots --idle-check SECONDS"));
            return 1;
        }
        std::unique_ptr<TStartupSite> site;
        if (offline || idleSeconds > 0) {
            PointConnectivityOffline();
        } else {
            site = std::make_unique<TStartupSite>();
            qputenv("QUILLMAR_CONNECTIVITY_URL", site->Url("/generate_204"));
            qputenv("QUILLMAR_SPEEDTEST_URL", site->Url("/pt/"));
        }
        qputenv("QUILLMAR_HELP_URL", "");
        qputenv("QUILLMAR_SITE_URL", "");
        int exitCode = 0;
        if (idleSeconds > 0) {
            exitCode = IdleCheck(app, idleSeconds);
        } else {
            QDir().mkpath(args.first());
            exitCode = TakeScreenshots(app, args.first(), offline);
        }
        app.Terminate();
        return exitCode;
    });
}
