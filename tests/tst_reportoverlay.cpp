// The report overlay, its side-menu entry, and the link-quality button on
// the network page, in the running program.

#include "helpers/Helpers.HelpsAll.h"
#include "network/Network.ActionLog.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/BackgroundJobs.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"
#include "platform/Translations.h"
#include "tools/EmitCommand.h"
#include "tools/LoopbackHttpServer.h"
#include "views/Main.View.h"
#include "views/Report.View.h"
#include "views/Widgets.View.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A 64 KiB tmpfs over a folder, mounted in a mount namespace of the calling
// thread's own, so nothing of it is seen outside; gone with the object.
class TSmallDisk
{
public:
    // Switching back with setns into a mount namespace resets the current directory, so it is
    // saved here and the destructor puts it back.
    explicit TSmallDisk(const QString &AFolder) : FFolder(QFile::encodeName(AFolder)), FCwd(QDir::currentPath())
    {
        // A descriptor on the namespace in use before unshare, kept so the destructor can return
        // to it.
        FHome = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        // unshare with CLONE_NEWNS usually needs privileges; on any failure Mounted stays false
        // and Why names the step and errno, so the caller can skip.
        if (FHome < 0 || ::unshare(CLONE_NEWNS) != 0) {
            Failed("unshare");
            return;
        }
        FUnshared = true;
        // Nothing mounted from here on reaches the namespace left behind.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            Failed("private mounts");
            return;
        }
        // Only 64 KiB, so FillDisk exhausts it after a few 4096-byte blocks; mounting over the
        // folder hides what was in it for this namespace.
        if (::mount("tmpfs", FFolder.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            Failed("tmpfs");
            return;
        }
        FMounted = true;
    }
    // Undoes only the steps that succeeded, in reverse: lazy unmount, return to the saved
    // namespace, close the descriptor, restore the directory.
    ~TSmallDisk()
    {
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
        if (FUnshared)
            ::setns(FHome, CLONE_NEWNS);
        if (FHome >= 0)
            ::close(FHome);
        QDir::setCurrent(FCwd);
    }
    bool Mounted() const { return FMounted; }
    QByteArray Why() const { return FWhy; }

private:
    // Keeps the failing step together with errno's message for the skip text.
    void Failed(const char *step) { FWhy = QByteArray(step) + ": " + std::strerror(errno); }

    QByteArray FFolder;
    QString FCwd;
    QByteArray FWhy;
    int FHome = -1;
    bool FUnshared = false;
    bool FMounted = false;
};

// Writes until the disk refuses.
void FillDisk(const QString &APath)
{
    // Unbuffered, so each write goes to the file system at once and running out of space shows up
    // as write returning zero or less.
    QFile filler(APath);
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Stops at the first write that fails or writes nothing, leaving the tmpfs full.
    while (filler.write(block) > 0) {
    }
}

// lstat, so a symbolic link reports S_IFLNK rather than its target's type; a path that cannot be
// read gives 0.
mode_t FileType(const QString &APath)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(APath).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace
#endif

// Runs the whole program with its main and widgets forms; slots share that one instance, and the
// last slot destroys it, so it has to stay last.
class TstReportOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<TApplication> app;
    // Texts of error boxes caught by the handler set in initTestCase; several slots require it to
    // be empty.
    QStringList errors;

    // Finds a QML item by objectName in the main window; null when there is no such item, which
    // callers check.
    QQuickItem *MainItem(const QString &name) { return FormMain->Window()->findChild<QQuickItem *>(name); }
    QStringList Panel() const { return FormMain->MemoResultCMD()->Lines(); }
    // Clicks the item's centre, mapped to scene coordinates, so the click goes through the
    // window's real input path.
    void ClickAt(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The check answers at once from a closed loopback port: no outside reach.
        QTcpServer probe;
        // Listening and then closing leaves a loopback port that refuses connections, so the
        // connectivity check fails at once and the report reads "limitada".
        probe.listen(QHostAddress::LocalHost);
        qputenv("QUILLMAR_CONNECTIVITY_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(probe.serverPort()) + "/generate_204");
        probe.close();
        // Gateway, DNS server and target all point to loopback addresses, so nothing leaves the
        // machine.
        qputenv("QUILLMAR_GATEWAY", "127.0.0.2");
        qputenv("QUILLMAR_DNS_SERVER", "127.0.0.3");
        qputenv("QUILLMAR_TARGET_HOST", "127.0.0.1");
        // A short slide, so the panel and overlay animations finish quickly inside the QTRY waits.
        TFormMain::SetSlideDuration(40);
        app = std::make_unique<TApplication>();
        // Both boxes are replaced by handlers so no dialog blocks the test; error texts are
        // collected for the checks.
        app->SetErrorBoxHandler([this](const QString &t) { errors << t; });
        app->SetMessageBoxHandler([](const QString &) {});
        app->CreateForm(FormMain);
        app->CreateForm(FormWidgets);
        app->CreateForms();
        app->SetMainForm(FormMain);
        FormMain->Show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain->Window()));
    }

    void cleanup()
    {
        // Closes the overlay before the FormMain check, because the report view is still there
        // after the last slot has deleted the main form.
        TReportView::Instance()->SkSvgCloseClick();
        if (!FormMain)
            return; // the program has ended
        TNetwork_Settings::ReleaseProcess();
        TNetwork_Settings::SetCommandTable(std::nullopt);
        FormMain->MemoResultCMD()->Clear();
        errors.clear();
    }

    void cleanupTestCase() { app.reset(); }

    // Until the verdict is in there is nothing to copy or save: both
    // buttons are disabled and a click does nothing.
    void copyAndSaveWaitForTheVerdict()
    {
        QTcpServer silent; // accepts, never answers: the verdict takes its 2 s
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The refusing-port URL is saved and put back by the scope guard, so later slots see the
        // prompt failure again.
        const QByteArray before = qgetenv("QUILLMAR_CONNECTIVITY_URL");
        qputenv("QUILLMAR_CONNECTIVITY_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(silent.serverPort()) + "/generate_204");
        const auto restore = qScopeGuard([&before] { qputenv("QUILLMAR_CONNECTIVITY_URL", before); });
        // A known clipboard text, so any copy made while the report is still being prepared would
        // show.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));

        TReportView *view = TReportView::Instance();
        view->BtnRelatorioClick();
        QVERIFY(view->Preparing());
        QVERIFY(view->Text().contains(QStringLiteral("Conectividade: verificando...")));
        QQuickItem *copy = MainItem(QStringLiteral("BtnCopiarRelatorio"));
        QQuickItem *save = MainItem(QStringLiteral("BtnSalvarRelatorio"));
        QVERIFY(copy && save);
        QTRY_VERIFY(copy->isVisible());
        QVERIFY(!copy->isEnabled());
        QVERIFY(!save->isEnabled());
        // Both a real click and a direct call to the handler, so neither way of copying may act
        // while the report is still being prepared.
        ClickAt(copy);
        view->BtnCopiarClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

        // Up to 10 s, well beyond the 2 s the silent server's verdict takes.
        QTRY_VERIFY_WITH_TIMEOUT(!view->Preparing(), 10000);
        QVERIFY(copy->isEnabled());
        QVERIFY(save->isEnabled());
        // The keyboard waited on the text and moves to "Copiar" now.
        QTRY_VERIFY(copy->hasActiveFocus());
        ClickAt(copy);
        QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Conectividade: limitada")));
        QVERIFY(errors.isEmpty());
    }

    // Qt's own dialogs ("Salvar..." opens Qt's file dialog) speak pt-BR.
    void qtDialogsInPortuguese()
    {
        QVERIFY(Translations::LoadQtPortuguese());
        for (const auto &[context, source] :
             {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
              std::pair{"QPlatformTheme", "Cancel"}, std::pair{"QPlatformTheme", "Save"}}) {
            // translate returns the source text when no translation exists, so an unchanged result
            // means the Qt catalogue was not loaded.
            const QString said = QCoreApplication::translate(context, source);
            QVERIFY2(!said.isEmpty() && said != QLatin1String(source), source);
        }
    }

    // "Relatório" sits just above "Ajuda", in the same style; "Ajuda" keeps its place.
    void menuEntryAboveHelp()
    {
        QQuickItem *report = MainItem(QStringLiteral("BtnRelatorio"));
        QQuickItem *help = MainItem(QStringLiteral("BtnHelp"));
        QVERIFY(report && help);
        QCOMPARE(report->property("label").toString(), QStringLiteral("Relatório"));
        // The report entry's bottom meets the help entry's top, with the same x and width, and
        // help stays 10 px above the bottom of its parent.
        QCOMPARE(report->y() + report->height(), help->y());
        QCOMPARE(report->x(), help->x());
        QCOMPARE(report->width(), help->width());
        QCOMPARE(help->y() + help->height() + 10, help->parentItem()->height());
        QCOMPARE(help->property("label").toString(), QStringLiteral("Ajuda"));
    }

    // The overlay shows every action run with its status, and copies and
    // saves exactly the text it shows.
    void overlayShowsCopiesAndSaves()
    {
        // Two actions in the table; the WMI button needs no entry because it shows a script.
        TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--line", "eth0 up"})},
                                                         {ntPingTest, Emit({"--line", "lost", "--exit", "1"})}});
        FormMain->BtnDataNetworkClick();
        FormMain->BtnTestPingClick();
        FormMain->BtnTesteWMIClick();
        // Closes the widgets form the buttons opened, so the menu entry can be clicked.
        FormWidgets->SkSvgCloseClick();

        ClickAt(MainItem(QStringLiteral("BtnRelatorio")));
        TReportView *view = TReportView::Instance();
        QVERIFY(view->Shown());
        QQuickItem *overlay = MainItem(QStringLiteral("LayRelatorio"));
        QVERIFY(overlay && overlay->isVisible());
        // The overlay lies inside RectBackground in the item tree.
        QCOMPARE(overlay->parentItem(), MainItem(QStringLiteral("RectBackground")));
        QTRY_VERIFY_WITH_TIMEOUT(!view->Preparing(), 10000);

        QQuickItem *memo = MainItem(QStringLiteral("MemoRelatorio"));
        const QString shown = memo->property("text").toString();
        QCOMPARE(shown, view->Text());
        QVERIFY(shown.startsWith(QStringLiteral("Relatório do atendimento\n")));
        QVERIFY(shown.contains(QStringLiteral("Conectividade: limitada")));
        QVERIFY(shown.contains(QStringLiteral("Nenhuma medição: sem conexão com a Internet quando o programa abriu.")));
        QVERIFY(shown.contains(QStringLiteral("1. Interfaces\n")));
        QVERIFY(shown.contains(QStringLiteral("  eth0 up\n")));
        QVERIFY(shown.contains(QStringLiteral("Situação: concluída com sucesso")));
        QVERIFY(shown.contains(QStringLiteral("Situação: falhou (código de saída 1)")));
        // The log writes its statuses and missing fields in pt-BR, so no English status word may
        // reach the overlay.
        for (const char *english : {"Success", "Failed", "Unknown"})
            QVERIFY2(!shown.contains(QLatin1String(english)), english);
        QVERIFY(shown.contains(QStringLiteral("Script: Testar o repositório WMI")));
        QVERIFY(memo->property("readOnly").toBool());

        ClickAt(MainItem(QStringLiteral("BtnCopiarRelatorio")));
        // Lines end as the system ends them: LF on Linux, CR LF on Windows.
        QString copied = shown;
#ifdef Q_OS_WIN
        copied.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), copied);
        QVERIFY(errors.isEmpty());

        QTemporaryDir dir;
        // Spaces and the slash in the computer name become underscores: "PC 01/x" gives "PC_01_x",
        // followed by the date and .txt.
        const QString path = dir.filePath(TReportView::DefaultFileName(QStringLiteral("PC 01/x"), QDate(2026, 3, 4)));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Relatorio-PC_01_x-2026-03-04.txt"));
        QString error;
        // The file must match what was copied, byte for byte, as UTF-8, line endings included.
        QVERIFY(view->SaveTo(path, &error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), copied.toUtf8());
        saved.close();
        // The Windows edition's CR LF, chosen on any machine.
        TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Windows);
        QVERIFY(view->SaveTo(path, &error));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QString(shown).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
        // Clears the system override so later slots use the host's real catalogue.
        TElevatedCatalogue::SetSystem(std::nullopt);
        // A folder that does not exist makes SaveTo fail and fill the error text.
        QVERIFY(!view->SaveTo(dir.filePath(QStringLiteral("no/such/folder/r.txt")), &error));
        QVERIFY(!error.isEmpty());

        // Escape closes the overlay and hides its item.
        QTest::keyClick(FormMain->Window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->Shown());
        QVERIFY(!overlay->isVisible());
    }

    // A save that cannot be done says so in pt-BR and leaves what was there
    // as it was: a full disk keeps the old report whole, and a device, a
    // pipe (or a link to one) is never replaced by a file.
    void saveNeverLosesWhatWasThere_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        // Each row names a kind of target and the exact pt-BR reason SaveTo must give.
        QTest::newRow("full disk") << "full disk"
                                   << "não há espaço livre no disco.";
        QTest::newRow("device node") << "device"
                                     << "o destino não é um arquivo comum.";
        QTest::newRow("fifo") << "fifo"
                              << "o destino não é um arquivo comum.";
        QTest::newRow("link to a fifo") << "link"
                                        << "o destino não é um arquivo comum.";
    }

    void saveNeverLosesWhatWasThere()
    {
#ifndef Q_OS_LINUX
        QSKIP("mounts, device nodes and fifos are made on Linux");
#else
        QFETCH(QString, target);
        QFETCH(QString, error);
        TReportView *view = TReportView::Instance();
        view->BtnRelatorioClick();
        QTRY_VERIFY_WITH_TIMEOUT(!view->Preparing(), 10000);
        QVERIFY(!view->Text().isEmpty());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("relatorio.txt"));
        const QByteArray encoded = QFile::encodeName(path);
        // A small disk is made only for the full-disk row; destroying it unmounts the tmpfs and
        // leaves the namespace.
        std::unique_ptr<TSmallDisk> disk;
        mode_t type = S_IFREG;
        const QByteArray old("o relatório de antes\n");
        if (target == QLatin1String("full disk")) {
            disk = std::make_unique<TSmallDisk>(dir.path());
            if (!disk->Mounted())
                QSKIP(qPrintable(
                    QStringLiteral("no tmpfs of our own here (%1)").arg(QString::fromLocal8Bit(disk->Why()))));
            QFile report(path);
            QVERIFY(report.open(QIODevice::WriteOnly));
            // The old report is written before the disk is filled, so there is a complete earlier
            // version to keep.
            QCOMPARE(report.write(old), old.size());
            report.close();
            // Fills the remaining space, so SaveTo finds the disk full.
            FillDisk(dir.filePath(QStringLiteral("enchimento")));
        } else if (target == QLatin1String("device")) {
            type = S_IFCHR;
            // Creating a device node needs privileges, so the row is skipped when mknod fails.
            if (::mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP(qPrintable(
                    QStringLiteral("no device node here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))));
        } else {
            type = S_IFIFO;
            const QString fifo = dir.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (target == QLatin1String("link")) {
                type = S_IFLNK;
                // The report path becomes a symbolic link to the fifo, so the save must not follow
                // it or replace it.
                QVERIFY(QFile::link(fifo, path));
            } else {
                QVERIFY(QFile::rename(fifo, path));
            }
        }
        // Taken with QDir::System so fifos and device nodes are listed too; comparing it after the
        // save shows that no extra file was left behind.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        QString reason;
        QVERIFY(!view->SaveTo(path, &reason));
        QCOMPARE(reason, error);
        // The path keeps its type: a device, a fifo or a link is never replaced by a regular file.
        QCOMPARE(FileType(path), type);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        if (target == QLatin1String("full disk")) {
            QFile report(path);
            QVERIFY(report.open(QIODevice::ReadOnly));
            QCOMPARE(report.readAll(), old);
        } else if (target == QLatin1String("link")) {
            // The link's target is still the fifo, untouched by the failed save.
            QCOMPARE(FileType(dir.filePath(QStringLiteral("fifo"))), mode_t(S_IFIFO));
        }
#endif
    }

    // The fourth button of "Outros Testes" runs the link-quality test through
    // the dispatcher: its lines stream in, then the verdict and the closing line.
    // On Linux the program is reached through a folder whose name holds
    // double quotes and spaces.
    void linkQualityButtonStreamsAndCloses()
    {
        QString program = QStringLiteral(QUILLMAR_APP_PATH);
        QTemporaryDir dir;
#ifndef Q_OS_WIN
        QVERIFY(dir.isValid());
        // A folder name with double quotes and spaces, holding a symbolic link to the program, so
        // the command line built below must quote the path correctly.
        const QString folder = dir.filePath(QStringLiteral("Varnhold \"Tools\" 1"));
        QVERIFY(QDir().mkpath(folder));
        program = QDir(folder).filePath(QStringLiteral("quillmar"));
        QVERIFY(QFile::link(QStringLiteral(QUILLMAR_APP_PATH), program));
#endif
        TNetwork_Settings::SetCommandTable(
            TCommandTable{{ntLinkQualityTest, TLinkQuality::CommandLine(QStringLiteral("127.0.0.1"), program)}});
        FormMain->BtnOutrosTestesClick();
        QQuickItem *button = MainItem(QStringLiteral("BtnQualidadeConexao"));
        QVERIFY(button);
        QCOMPARE(button->property("label").toString(), QStringLiteral("Qualidade da conexão"));
        QCOMPARE(button->parentItem()->objectName(), QStringLiteral("TabOutrosTestes"));
        QQuickItem *wmi = MainItem(QStringLiteral("BtnTesteWMI"));
        // The new button sits right below the WMI button in the same tab.
        QTRY_COMPARE(button->y(), wmi->y() + wmi->height());

        bool sawLinesWhileRunning = false;
        QTimer poll;
        // The click blocks until the test ends, so this timer is the only way to look at the panel
        // mid-run; it sets the flag once a reply line appears while the process is still running.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (TNetwork_Settings::FProcess && TNetwork_Settings::FProcess->IsRunning() &&
                !Panel().filter(QStringLiteral("  resposta de ")).isEmpty())
                sawLinesWhileRunning = true;
        });
        poll.start(50);
        ClickAt(button); // returns once the test has ended
        poll.stop();

        const QStringList panel = Panel();
        QVERIFY2(sawLinesWhileRunning, "the lines came only at the end");
        QCOMPARE(panel.last(), QStringLiteral("Success!"));
        // The verdict comes just before the closing line.
        QVERIFY(panel.at(panel.size() - 2).startsWith(QStringLiteral("Diagnóstico: ")));
        QVERIFY(panel.contains(QStringLiteral("Destino 127.0.0.1 (127.0.0.1)")));
        QVERIFY(!panel.filter(QStringLiteral("Destino 127.0.0.1: enviados 10, recebidos 10, perda 0 %")).isEmpty());
        QCOMPARE(TActionLog::Records().back().Label, QStringLiteral("Qualidade da conexão"));
        QCOMPARE(TActionLog::Records().back().Status, TActionLog::TStatus::Success);
        QVERIFY(errors.isEmpty());
    }

    // The main window goes while the report's verdict is pending: the verdict
    // still completes the report. Then the program ends while another verdict
    // waits on a peer that never answers: it ends at once and that answer
    // reaches nothing. (Last: the program is gone afterwards.)
    void verdictWithTheWindowClosedUnderIt()
    {
        // The peer answers /late after 500 ms and never answers any other path.
        TLoopbackHttpServer peer([](const TLoopbackRequest &request, QTcpSocket *socket) {
            if (request.path == "/late")
                QTimer::singleShot(500, socket, [socket] {
                    TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                });
        });
        TReportView *view = TReportView::Instance();
        qputenv("QUILLMAR_CONNECTIVITY_URL", peer.Url("/late"));
        view->BtnRelatorioClick();
        QVERIFY(view->Preparing());
        // The main form is deleted while the verdict is still pending; FormMain becomes null,
        // which cleanup then checks.
        delete FormMain;
        QVERIFY(!FormMain);
        // The verdict arrives after the form is gone and still completes the report text.
        QTRY_VERIFY_WITH_TIMEOUT(!view->Preparing(), 6000);
        QVERIFY2(view->Text().contains(QStringLiteral("Conectividade: online")), qPrintable(view->Text()));

        qputenv("QUILLMAR_CONNECTIVITY_URL", peer.Url("/silent"));
        view->BtnRelatorioClick();
        // Waits until the peer holds the second request, so that verdict is truly pending when the
        // program ends.
        QTRY_COMPARE(peer.Requests().size(), 2);
        QElapsedTimer clock;
        clock.start();
        // Ending the program must not wait for the silent peer: it must take under 1 s and leave
        // no background job active.
        app.reset();
        QVERIFY2(clock.elapsed() < 1000, QByteArray::number(clock.elapsed()));
        QCOMPARE(TBackgroundJobs::Active(), 0);
        // Waits past the response timeout plus a margin; Preparing stays true, showing that the
        // late result never reached the view.
        QTest::qWait(int(THelpsAll::ResponseTimeoutMs) + 500);
        QVERIFY(view->Preparing());
    }
};

QTEST_MAIN(TstReportOverlay)
#include "tst_reportoverlay.moc"
