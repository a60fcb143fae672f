// The overlay's copy button: the script on the real system clipboard (read
// back by another process), its confirming toast, and the error when the
// platform has no clipboard.
#include "helpers/Clipboard.h"
#include "helpers/Helpers.HelpsAll.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include "tools/LoopbackHttpServer.h"

#include "tools/WindowTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// UI test of the overlay's copy button. It drives real forms through TApplication, fills the
// script panel and clicks the copy button with a synthesized mouse event. It then reads the result
// from the system clipboard, from an xclip child process, from the toast items in the main window
// and from the errors that RecordingApplication records. initTestCase points
// QUILLMAR_CONNECTIVITY_URL at a loopback server that answers 204. init builds fresh forms for
// every test, and cleanup resets the chosen system, the clipboard provider and the application.
// This declaration lets TSystem be a data column.
Q_DECLARE_METATYPE(TElevatedCatalogue::TSystem)

class TestClipboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoopbackHttpServer> FServer;
    // Recreated in init and destroyed in cleanup for each test; FErrors is handed to
    // RecordingApplication, which appends error messages to it.
    std::unique_ptr<TApplication> FApp;
    QStringList FErrors;

    QQuickItem *Content() const { return FormMain->Window()->contentItem(); }

    // Toasts are direct children of the main window's content item named LayoutToast; the text of
    // each one's MensagemToast label is collected in child order, so two live toasts give two
    // entries.
    QStringList ToastTexts() const
    {
        QStringList texts;
        for (QQuickItem *child : Content()->childItems())
            if (child->objectName() == QLatin1String("LayoutToast"))
                if (auto *label = child->findChild<QQuickItem *>("MensagemToast"))
                    texts << label->property("text").toString();
        return texts;
    }

    // The script panel shows these lines and the overlay is in the main window.
    void ShowScript(const QStringList &lines)
    {
        TMemo *memo = FormWidgets->MemoCode();
        // Clears first so a row never adds to an earlier test's lines; each Append adds one line.
        memo->Clear();
        for (const QString &line : lines)
            memo->Append(line);
        // The overlay is given the main form to appear in, and ClickCopy checks that the button
        // really sits in that window.
        FormWidgets->ShowAvisoCMD(FormMain);
    }

    // A click on the copy button, as the user does it.
    void ClickCopy()
    {
        // The overlay is built by its own window and shown in the main one.
        auto *button = FormWidgets->Window()->findChild<QQuickItem *>("BtnCopyCode");
        // The click is sent to the main window at the button's centre in scene coordinates, so the
        // button must be visible there.
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->window(), FormMain->Window());
        QTest::mouseClick(FormMain->Window(), Qt::LeftButton, Qt::NoModifier,
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    // What another program gets when it pastes from the X11 clipboard. The
    // answer comes from this process, so its event loop keeps running.
    QByteArray PastedByAnotherProcess()
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
        // Each failure returns a bracketed text instead of failing here, so the QCOMPARE at the
        // call site shows what went wrong.
        if (!xclip.waitForStarted(5000))
            return "<xclip did not start>";
        QDeadlineTimer deadline(10000);
        // A qWait loop is used instead of waitForFinished because this process owns the clipboard
        // and must keep handling events to answer xclip; otherwise both processes would wait on
        // each other.
        while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        if (xclip.state() != QProcess::NotRunning)
            return "<xclip did not finish>";
        if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
            return "<xclip failed: " + xclip.readAllStandardError() + ">";
        return xclip.readAllStandardOutput();
    }

private Q_SLOTS:
    void initTestCase()
    {
        FServer = std::make_unique<TLoopbackHttpServer>([](const TLoopbackRequest &, QTcpSocket *socket) {
            TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        });
        // Set once before any test runs, so every application built in init sees the loopback URL.
        qputenv("QUILLMAR_CONNECTIVITY_URL", FServer->Url("/generate_204"));
    }

    void init()
    {
        FErrors.clear();
        FApp = RecordingApplication(&FErrors);
        FApp->CreateForm(FormMain);
        FApp->CreateForm(FormWidgets);
        FApp->CreateForms();
        FormMain->Show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMain->Window()));
        // No toast may exist before a test acts, so every toast counted later comes from that
        // test.
        QVERIFY(ToastTexts().isEmpty());
    }

    void cleanup()
    {
        // Both overrides are reset before the application goes, so a test that stopped midway
        // cannot leave a null clipboard provider or a forced system for the next one.
        TElevatedCatalogue::SetSystem(std::nullopt);
        ClipboardService::SetProvider({});
        FApp.reset();
    }

    void cleanupTestCase() { FServer.reset(); }

    // Windows joins the lines by CR LF; Linux by LF, so that a pasted
    // command never ends in a stray CR.
    void copiesTheScriptWithTheSystemsLineBreaks_data()
    {
        using S = TElevatedCatalogue::TSystem;
        QTest::addColumn<S>("system");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        // Lines are joined by the system's line break with nothing after the last one; an empty
        // last line still leaves a final break, as in "a\r\n\r\nc\r\n".
        QTest::newRow("one line") << S::Windows << QStringList{"ipconfig /flushdns"} << "ipconfig /flushdns";
        QTest::newRow("three lines") << S::Windows << QStringList{"a", "b", "c"} << "a\r\nb\r\nc";
        QTest::newRow("empty lines kept") << S::Windows << QStringList{"a", "", "c", ""} << "a\r\n\r\nc\r\n";
        QTest::newRow("accents and symbols") << S::Windows << QStringList{"echo Atenção: São Paulo", "x > \"y\" & %z%"}
                                             << "echo Atenção: São Paulo\r\nx > \"y\" & %z%";
        const QStringList netbios = TElevatedCatalogue::Script(ntResetNetbios, S::Windows);
        QTest::newRow("NetBIOS script") << S::Windows << netbios << netbios.join("\r\n");
        const QStringList commands = TElevatedCatalogue::Script(ntResetNetworkComponents, S::Linux);
        QTest::newRow("Linux commands") << S::Linux << commands << commands.join("\n");
        QTest::newRow("Linux empty lines kept") << S::Linux << QStringList{"a", "", "c", ""} << "a\n\nc\n";
    }
    void copiesTheScriptWithTheSystemsLineBreaks()
    {
        QFETCH(TElevatedCatalogue::TSystem, system);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        TElevatedCatalogue::SetSystem(system);
        // The clipboard is prefilled so that a copy which did nothing cannot pass on leftover
        // text.
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
        ShowScript(lines);
        ClickCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(ToastTexts(), QStringList{QStringLiteral("Copiado com sucesso!!")});
        QVERIFY(FErrors.isEmpty());
    }

    // A line break typed into the script (Enter or Shift+Enter) is copied
    // as CR LF like every other.
    void typedLineBreaksCopyAsCrLf()
    {
        TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Windows);
        ShowScript({"ipconfig /release"});
        auto *memo = FormWidgets->Window()->findChild<QQuickItem *>("MemoCode");
        auto *button = FormWidgets->Window()->findChild<QQuickItem *>("BtnCopyCode");
        QVERIFY(memo && button);
        // The overlay starts on its copy button; the user then goes to the script.
        QTRY_VERIFY(button->hasActiveFocus());
        memo->forceActiveFocus();
        QTRY_VERIFY(memo->hasActiveFocus());
        auto type = [](const char *text) {
            for (const char *c = text; *c; ++c)
                QTest::keyClick(FormMain->Window(), *c);
        };
        // Ctrl+End puts the cursor after the last line; Shift+Return and plain Return must both
        // come out as CR LF in the copied text.
        QTest::keyClick(FormMain->Window(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(FormMain->Window(), Qt::Key_Return, Qt::ShiftModifier);
        type("ipconfig /renew");
        QTest::keyClick(FormMain->Window(), Qt::Key_Return);
        type("ipconfig /flushdns");
        ClickCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("ipconfig /release\r\nipconfig /renew\r\nipconfig /flushdns"));
    }

    void anotherProcessPastesExactlyTheScript()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("xclip is not installed");
        // This uses whatever system the host runs, so the expected text joins the lines with
        // LineBreak of System() rather than a fixed break.
        const QStringList script = TNetwork_Settings::ElevatedScript(ntResetNetworkComponents);
        QVERIFY(!script.isEmpty());
        ShowScript(script);
        ClickCopy();
        QCOMPARE(PastedByAnotherProcess(),
                 script.join(TElevatedCatalogue::LineBreak(TElevatedCatalogue::System())).toUtf8());
        // A later copy replaces it whole.
        ShowScript({"sfc /scannow"});
        ClickCopy();
        QCOMPARE(PastedByAnotherProcess(), QByteArray("sfc /scannow"));
    }

    void eachCopyShowsItsOwnToast()
    {
        ShowScript({"a"});
        ClickCopy();
        // The clicks come half a second apart, so the two toasts expire at different times and the
        // count drops to 1 before 0.
        QTest::qWait(500);
        ClickCopy();
        QCOMPARE(ToastTexts(), (QStringList{"Copiado com sucesso!!", "Copiado com sucesso!!"}));
        // Each goes after its own time.
        QTRY_COMPARE_WITH_TIMEOUT(ToastTexts().size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(ToastTexts().isEmpty(), 5000);
    }

    void noClipboardEndsInTheErrorBox()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        // A provider that returns null stands for a platform without a clipboard. The copy must
        // then report one error, show no toast and leave the clipboard as it was.
        ClipboardService::SetProvider([]() -> QClipboard * { return nullptr; });
        ShowScript({"netsh winsock reset"});
        ClickCopy();
        QCOMPARE(FErrors, QStringList{QStringLiteral("Serviço de área de transferência não disponível.")});
        QVERIFY(ToastTexts().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
        // The program goes on: with the clipboard back, the next copy works.
        ClipboardService::SetProvider({});
        ClickCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("netsh winsock reset"));
        // Still one error, because the successful copy adds none.
        QCOMPARE(FErrors.size(), 1);
    }

    void setClipboardRaisesWithoutAClipboard()
    {
        ClipboardService::SetProvider([]() -> QClipboard * { return nullptr; });
        try {
            // Called directly, SetClipboard throws std::runtime_error with the error-box text
            // minus the final period.
            THelpsAll::SetClipboard(QStringLiteral("x"), FormWidgets);
            QFAIL("no error raised");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Serviço de área de transferência não disponível"));
        }
        QVERIFY(ToastTexts().isEmpty());
    }
};

// Unlike the catalogue suite, this one needs a GUI application for its windows and the clipboard.
QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
