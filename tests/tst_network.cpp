// The network page's actions end to end: the dispatcher, the buttons, the
// busy rules, the closing lines, the identity header and the end of the
// program while a command runs. Commands come from a harmless table that
// runs the `emit` helper.
#include "tools/NetworkPageTest.h"

namespace {

// Run as a child of the test: starts a long command from the trace-route
// button and closes the program from the title bar while the command runs.
int ChildProgram()
{
    // In the child the error and message boxes are replaced by handlers that print their text to
    // standard error, so standard output carries only the single pid line that
    // commandEndedWhenProgramEnds parses.
    TApplication app;
    app.SetErrorBoxHandler([](const QString &t) { std::fprintf(stderr, "error box: %s\n", qPrintable(t)); });
    app.SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "message box: %s\n", qPrintable(t)); });
    // The only action in the table is the trace route, and its command sleeps for 60 s. That is
    // far longer than the 800 ms before the close and the parent's 30 s wait, so a command left
    // running after the close would still be found by ProcessExists in the parent.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntTraceRoute, Emit({"--line", "hop", "--sleep-ms", "60000"})}});
    CreateProgram(app);
    // A zero-delay single shot runs once exec below has started the event loop, so the trace-route
    // click happens inside a running application.
    QTimer::singleShot(0, [] { FormMain->BtnNoDestinoClick(); });
    QTimer::singleShot(800, [] {
        // The line has the form "pid 12345\n". The parent checks for the "pid " prefix, then takes
        // mid(4) and trims it to read the number. The fflush pushes the line out before the close
        // path runs, since standard output to a pipe is buffered.
        std::printf("pid %lld\n", static_cast<long long>(TNetwork_Settings::FProcess->ProcessId()));
        std::fflush(stdout);
        FormMain->SkSvgCloseSistemClick();
    });
    // exec returns once the title-bar close ends the loop. The parent expects a normal exit with
    // code 0.
    return qApp->exec();
}

} // namespace

// The QObject base carries the test slots. TNetworkPageTest supplies the program and the helpers.
// Panel() and Script() read the result memo and the code memo as lists of lines, and errors and
// messages collect the texts of error and message boxes.
class TstNetwork : public QObject, public TNetworkPageTest
{
    Q_OBJECT

private Q_SLOTS:
    // The program starts once for the whole case. init installs the marker table before every
    // test, so a direct action prints its own name: ntComputerInfo gives {"ntComputerInfo",
    // "Success!"}.
    void initTestCase() { StartProgram(); }
    void init() { UseMarkerTable(); }
    void cleanup() { Reset(); }
    void cleanupTestCase() { EndProgram(); }

    void dispatcherEndState_data();
    void dispatcherEndState();
    void buttonsRunTheirActions_data();
    void buttonsRunTheirActions();
    void nothingPrintedGivesOnlySuccess();
    void failingCommandShowsItsErrorAndExitCode();
    void lastLineWithoutLineFeedIsKept();
    void stillRunningAfterTheWait();
    void programThatDoesNotExist_data();
    void programThatDoesNotExist();
    void secondActionInsideTheWaitEndsTheFirst();
    void changeIpBlocksOtherActions();
    void changeIpRefusedWhileAnotherCommandRuns();
    void identityHeader();
    void headerValuesKeepTheirLines();
    void commandEndedWhenProgramEnds();
    void actionButtonsFromTheKeyboard_data();
    void actionButtonsFromTheKeyboard();
};

void TstNetwork::dispatcherEndState_data()
{
    QTest::addColumn<TNetworkType>("action");
    // There is one row for every TNetworkType value from 0 to NetworkTypeCount - 1, named by
    // MemberName, so each action passes through the dispatcher.
    for (int i = 0; i < NetworkTypeCount; ++i)
        QTest::newRow(MemberName(TNetworkType(i))) << TNetworkType(i);
}

void TstNetwork::dispatcherEndState()
{
    QFETCH(TNetworkType, action);
    FormMain->MemoResultCMD()->Append(QStringLiteral("output of an earlier action"));
    FormWidgets->MemoCode()->Append(QStringLiteral("script of an earlier action"));
    TNetwork_Settings::Create();
    const QPointer<TRunProcess> earlier = TNetwork_Settings::FProcess;

    // With the marker table the command ends inside this call, so the new runner is idle by the
    // time it returns. stillRunningAfterTheWait covers a command that outlasts the wait.
    TNetwork_Settings::GetDataCMD(action, FormMain->MemoResultCMD());

    // A fresh runner every time; the earlier one is released.
    QVERIFY(earlier.isNull());
    QVERIFY(TNetwork_Settings::FProcess);
    QVERIFY(!TNetwork_Settings::FProcess->IsRunning());
    QCOMPARE(TNetwork_Settings::FMemo.data(), FormMain->MemoResultCMD());
    // The dispatcher starts the processing timer for every action. Its first tick that finds the
    // runner idle hides the card, stops the timer and clears FProcessing, which is what
    // WaitForIdleTimer waits for.
    QVERIFY(FormMain->TimerProcessando.isActive());

    const bool direct = TNetwork_Settings::IsDirectCommand(action);
    const bool elevated = TNetwork_Settings::IsElevatedScript(action);
    // Only direct commands start a process, so a positive pid appears exactly when the action is
    // direct.
    QCOMPARE(TNetwork_Settings::FProcess->ProcessId() > 0, direct);
    if (direct)
        QCOMPARE(Panel(), (QStringList{QString::fromLatin1(MemberName(action)), "Success!"}));
    else
        QCOMPARE(Panel(), QStringList());

    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
    // An elevated action moves the LayAvisoCMD overlay into the main window under RectBackground
    // and writes its elevated script to the code memo. Any other action leaves the overlay in its
    // LaySlotAvisoCMD slot.
    if (elevated) {
        QCOMPARE(FormWidgets->AvisoCMDHost(), FormMain->Window());
        QCOMPARE(overlay->window(), FormMain->Window());
        QCOMPARE(overlay->parentItem(), MainItem(QStringLiteral("RectBackground")));
        QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(action));
    } else {
        QVERIFY(!FormWidgets->AvisoCMDShown());
        QCOMPARE(overlay->parentItem(), OverlayItem(QStringLiteral("LaySlotAvisoCMD")));
        QCOMPARE(Script(), QStringList{"script of an earlier action"});
    }

    // The first tick finds the runner idle: card hidden, timer stopped.
    WaitForIdleTimer();
    QVERIFY(!FormMain->RectProcessandoVisible());
    QVERIFY(!FormMain->FProcessing);
    // No action, direct or elevated, may raise an error box or a message box here.
    QVERIFY(errors.isEmpty());
    QVERIFY(messages.isEmpty());
}

// Each row holds the sub-page tab, the button's object name, its visible label and the action it
// dispatches. actionButtonsFromTheKeyboard_data reuses these same rows.
void TstNetwork::buttonsRunTheirActions_data()
{
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TNetworkType>("action");
    using F = TFormMain;
    QTest::newRow("BtnDataNetwork") << int(F::TabInfo) << "BtnDataNetwork"
                                    << "Interfaces" << ntComputerInfo;
    QTest::newRow("BtnTabelaEndereco") << int(F::TabInfo) << "BtnTabelaEndereco"
                                       << "Tabela de endereços ARP" << ntShowArpTable;
    QTest::newRow("BtnTestPing") << int(F::TabOutrosTestes) << "BtnTestPing"
                                 << "Testes de PING AMAZON" << ntPingTest;
    QTest::newRow("BtnNoDestino") << int(F::TabOutrosTestes) << "BtnNoDestino"
                                  << "Contagem de nós ate o destino" << ntTraceRoute;
    QTest::newRow("BtnTesteWMI") << int(F::TabOutrosTestes) << "BtnTesteWMI"
                                 << "Testes do Repositório WMI " << ntTestWMIRepo;
    QTest::newRow("BtnQualidadeConexao") << int(F::TabOutrosTestes) << "BtnQualidadeConexao"
                                         << "Qualidade da conexão" << ntLinkQualityTest;
    QTest::newRow("BtnTrocaIP") << int(F::TabAjustes) << "BtnTrocaIP"
                                << "Trocar IP por um proximo livre" << ntChangeIP;
    QTest::newRow("BtnRepararWMI") << int(F::TabAjustes) << "BtnRepararWMI"
                                   << "Reparar o Repositorio WMI" << ntRepairWMIRepo;
    QTest::newRow("BtnRedefinirIP") << int(F::TabAjustes) << "BtnRedefinirIP"
                                    << "Redefinir Pilha TCP/IP" << ntResetTCPStack;
    QTest::newRow("BtnLimparCacheDNS") << int(F::TabAjustes) << "BtnLimparCacheDNS"
                                       << "Limpar o cache DNS" << ntClearDNS;
    QTest::newRow("BtnRedefinirNetBios") << int(F::TabAjustes) << "BtnRedefinirNetBios"
                                         << "Redefinir Netbios,  IP e Catálogo" << ntResetNetbios;
    QTest::newRow("BtnResetarRede") << int(F::TabAjustes) << "BtnResetarRede"
                                    << "Resetar componentes de rede" << ntResetNetworkComponents;
    QTest::newRow("BtnValidarWindows") << int(F::TabAjustes) << "BtnValidarWindows"
                                       << "Validar e restaurar arquivos do Windows" << ntValidateRestoreSystemFiles;
    QTest::newRow("BtnRestaurarUpdate") << int(F::TabAjustes) << "BtnRestaurarUpdate"
                                        << "Restaura o Windows Update" << ntRestoreWindowsUpdate;
}

void TstNetwork::buttonsRunTheirActions()
{
    QFETCH(int, subPage);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(TNetworkType, action);
    ShowNetworkPage(TFormMain::TTabConSubMenu(subPage));
    QQuickItem *item = MainItem(button);
    QVERIFY(item);
    QVERIFY(item->isVisible());
    QCOMPARE(item->property("label").toString(), text);
    // The parent name is picked by indexing the list with subPage. This only matches if TabInfo,
    // TabOutrosTestes and TabAjustes have the values 0, 1 and 2.
    QCOMPARE(item->parentItem()->objectName(), QStringList({"TabInfo", "TabOutrosTestes", "TabAjustes"}).at(subPage));

    // The button is driven by a real mouse click rather than by calling its handler.
    ClickAt(item);

    if (TNetwork_Settings::IsDirectCommand(action)) {
        QCOMPARE(Panel(), (QStringList{QString::fromLatin1(MemberName(action)), "Success!"}));
        QVERIFY(!FormWidgets->AvisoCMDShown());
    } else {
        QCOMPARE(Panel(), QStringList());
        QVERIFY(FormWidgets->AvisoCMDShown());
        QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(action));
    }
    // Only the change-IP action leaves FProcessing set after the click. The idle tick awaited on
    // the next line clears it.
    QCOMPARE(FormMain->FProcessing, action == ntChangeIP);
    WaitForIdleTimer();
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::nothingPrintedGivesOnlySuccess()
{
    // The command prints nothing and exits with 0, so no marker line comes first and the panel
    // holds only the closing line.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--exit", "0"})}});
    FormMain->BtnDataNetworkClick();
    QCOMPARE(Panel(), QStringList{"Success!"});
}

void TstNetwork::failingCommandShowsItsErrorAndExitCode()
{
    TNetwork_Settings::SetCommandTable(
        TCommandTable{{ntClearDNS, Emit({"--line", "Call was canceled by the message filter.", "--err-line",
                                         "The requested operation requires elevation.", "--exit", "5"})}});
    FormMain->BtnLimparCacheDNSClick();
    // Standard output and standard error both reach the panel in the order they were written,
    // followed by the exit code. The failure is reported in the panel, not in an error box.
    QCOMPARE(Panel(), (QStringList{"Call was canceled by the message filter.",
                                   "The requested operation requires elevation.", "Failed! (exit code 5)"}));
    QVERIFY(errors.isEmpty());
}

void TstNetwork::lastLineWithoutLineFeedIsKept()
{
    TNetwork_Settings::SetCommandTable(
        TCommandTable{{ntShowArpTable, Emit({"--hex", "0a0a426c6f636b20310a0a0a426c6f636b20320d0a"
                                                      "54616c6c"})}});
    // The command's output ends without a line feed after its last line. That line must still be
    // shown before the closing "Success!".
    FormMain->BtnTabelaEnderecoClick();
    QCOMPARE(Panel(), (QStringList{"Block 1", "Block 2", "Tall", "Success!"}));
}

void TstNetwork::stillRunningAfterTheWait()
{
    // A long trace route: an empty line closes the wait, later lines keep
    // arriving, and the next action ends it.
    TCommandTable table = MarkerTable();
    table[ntTraceRoute] = Emit({"--line", "hop 1", "--sleep-ms", "6000", "--line", "hop 2", "--sleep-ms", "60000"});
    TNetwork_Settings::SetCommandTable(table);

    QElapsedTimer clock;
    clock.start();
    FormMain->BtnNoDestinoClick();
    QVERIFY(clock.elapsed() >= 5000);
    QCOMPARE(Panel(), (QStringList{"hop 1", ""}));
    QVERIFY(TNetwork_Settings::FProcess->IsRunning());
    QVERIFY(FormMain->RectProcessandoVisible());
    QTRY_COMPARE_WITH_TIMEOUT(Panel(), (QStringList{"hop 1", "", "hop 2"}), 5000);
    QVERIFY(FormMain->RectProcessandoVisible());
    QVERIFY(FormMain->TimerProcessando.isActive());

    const qint64 pid = TNetwork_Settings::FProcess->ProcessId();
    QVERIFY(ProcessExists(pid));
    // Starting the next action has to end the still-running trace route. Its process disappears
    // and the panel holds only the new action's lines.
    FormMain->BtnDataNetworkClick();
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
    QCOMPARE(Panel(), (QStringList{"ntComputerInfo", "Success!"}));
    QVERIFY(messages.isEmpty());
}

void TstNetwork::programThatDoesNotExist_data()
{
    QTest::addColumn<bool>("changeIp");
    QTest::newRow("diagnostic") << false;
    QTest::newRow("change IP") << true;
}

void TstNetwork::programThatDoesNotExist()
{
    QFETCH(bool, changeIp);
    // Both the ping and change-IP entries name a program that cannot be started, so either button
    // takes the failed-start path.
    const QString missing = QStringLiteral("quillmar-no-such-program-42 -n 1");
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, missing}, {ntChangeIP, missing}});
    FormMain->MemoResultCMD()->Append(QStringLiteral("earlier"));
    if (changeIp)
        FormMain->BtnTrocaIPClick();
    else
        FormMain->BtnTestPingClick();

    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("arquivo ou programa não encontrado")), qPrintable(errors.first()));
    QCOMPARE(Panel(), QStringList());
    // Even when its start fails, change IP still sets FProcessing. The flag is cleared only by the
    // idle tick, like a command that ran.
    QCOMPARE(FormMain->FProcessing, changeIp);
    WaitForIdleTimer();
    QVERIFY(!FormMain->RectProcessandoVisible());
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::secondActionInsideTheWaitEndsTheFirst()
{
    TCommandTable table = MarkerTable();
    table[ntTraceRoute] = Emit({"--line", "outer", "--sleep-ms", "60000"});
    TNetwork_Settings::SetCommandTable(table);

    qint64 outerPid = 0;
    QStringList panelBefore;
    // The second action comes once the first one's output is in the panel
    // (on a busy machine that can take a while), well inside its 5 s wait.
    QTimer poll;
    // The timer fires while BtnNoDestinoClick is still inside its wait, so that wait keeps the
    // event loop turning. The nested BtnDataNetworkClick ends the outer command, and the outer
    // call then returns in under 4.5 s instead of sitting out the 5 s wait.
    connect(&poll, &QTimer::timeout, [&] {
        if (Panel().isEmpty())
            return;
        poll.stop();
        outerPid = TNetwork_Settings::FProcess->ProcessId();
        panelBefore = Panel();
        FormMain->BtnDataNetworkClick();
    });
    poll.start(50);
    QElapsedTimer clock;
    clock.start();
    FormMain->BtnNoDestinoClick();

    QVERIFY(clock.elapsed() < 4500);
    QCOMPARE(panelBefore, QStringList{"outer"});
    QVERIFY(outerPid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(outerPid), 5000);
    // The outer wait adds nothing to the new action's panel.
    QCOMPARE(Panel(), (QStringList{"ntComputerInfo", "Success!"}));
    // The wait of 300 ms gives the unwound outer wait time to write anything late. Nothing may be
    // added to the new action's panel.
    QTest::qWait(300);
    QCOMPARE(Panel(), (QStringList{"ntComputerInfo", "Success!"}));
    QVERIFY(messages.isEmpty());
}

void TstNetwork::changeIpBlocksOtherActions()
{
    TCommandTable table = MarkerTable();
    // The change-IP command runs for about 1.5 s. The refusals in the poll below happen inside
    // that time.
    table[ntChangeIP] = Emit({"--line", "renewing", "--sleep-ms", "1500"});
    TNetwork_Settings::SetCommandTable(table);

    QStringList panelAfterRefusals;
    bool aliveAfterRefusals = false;
    // This is computed as the number of messages after the second TrocaIP click minus the number
    // before it. A result of 0 means that click added no busy message.
    int messagesAfterSecondTrocaIP = -1;
    // Once the first line is in the panel (on a busy machine that can take a
    // while), well before the command ends.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (Panel().isEmpty())
            return;
        poll.stop();
        FormMain->BtnTestPingClick(); // refused as busy
        FormWidgets->SkSvgCloseClick();
        FormMain->BtnRepararWMIClick(); // refused too: no script, no overlay
        messagesAfterSecondTrocaIP = int(messages.size());
        FormMain->BtnTrocaIPClick(); // ignored without a word
        messagesAfterSecondTrocaIP = int(messages.size()) - messagesAfterSecondTrocaIP;
        panelAfterRefusals = Panel();
        aliveAfterRefusals = TNetwork_Settings::FProcess && TNetwork_Settings::FProcess->IsRunning();
    });
    poll.start(50);
    FormMain->BtnTrocaIPClick();

    // There are exactly two busy messages: one for ping and one for the WMI repair.
    QCOMPARE(messages, (QStringList{TNetwork_Settings::BusyMessage, TNetwork_Settings::BusyMessage}));
    QCOMPARE(messagesAfterSecondTrocaIP, 0);
    QCOMPARE(panelAfterRefusals, QStringList{"renewing"});
    QVERIFY(aliveAfterRefusals);
    QVERIFY(!FormWidgets->AvisoCMDShown());
    QCOMPARE(Script(), QStringList());
    QCOMPARE(Panel(), (QStringList{"renewing", "Success!"}));
    // The command has ended, yet the flag stays set until the timer's idle tick.
    QVERIFY(FormMain->FProcessing);
    WaitForIdleTimer();
    QVERIFY(!FormMain->FProcessing);

    // Once cleared, actions run again.
    FormMain->BtnTestPingClick();
    QCOMPARE(Panel(), (QStringList{"ntPingTest", "Success!"}));
}

void TstNetwork::changeIpRefusedWhileAnotherCommandRuns()
{
    TCommandTable table = MarkerTable();
    table[ntTraceRoute] = Emit({"--line", "tracing", "--sleep-ms", "1500", "--line", "done"});
    TNetwork_Settings::SetCommandTable(table);

    qint64 pid = 0;
    bool runningAfter = false;
    // At 400 ms the trace route is still inside its 1.5 s sleep, so its process is alive when the
    // change-IP and data buttons are pressed.
    QTimer::singleShot(400, [&] {
        pid = TNetwork_Settings::FProcess->ProcessId();
        FormMain->BtnTrocaIPClick();     // sets FProcessing, then refused as busy
        FormMain->BtnDataNetworkClick(); // refused as well now
        runningAfter = ProcessExists(pid);
    });
    FormMain->BtnNoDestinoClick();

    QVERIFY(runningAfter);
    QCOMPARE(messages, (QStringList{TNetwork_Settings::BusyMessage, TNetwork_Settings::BusyMessage}));
    // The refusals left the running trace route alone: it printed its second line and closed with
    // "Success!".
    QCOMPARE(Panel(), (QStringList{"tracing", "done", "Success!"}));
    // The flag stays set until the timer finds the runner idle.
    QVERIFY(FormMain->FProcessing);
    WaitForIdleTimer();
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::identityHeader()
{
    // LoadInfoHeaderNetwork fills the header from TWindowsInfoProvider. The values are checked
    // both through the form's getters and through the text shown by the items.
    TNetwork_Settings::LoadInfoHeaderNetwork();
    QCOMPARE(FormMain->SkblNamePC(), TWindowsInfoProvider::GetComputerName());
    QCOMPARE(FormMain->SklblNomeUser(), TWindowsInfoProvider::GetUserName());
    QCOMPARE(FormMain->SkLblSO2(), TWindowsInfoProvider::GetWindowsVersion());
    QCOMPARE(MainItem(QStringLiteral("SkblNamePC"))->property("text").toString(),
             TWindowsInfoProvider::GetComputerName());
    QCOMPARE(MainItem(QStringLiteral("SkLblSO2"))->property("text").toString(),
             TWindowsInfoProvider::GetWindowsVersion());
}

void TstNetwork::headerValuesKeepTheirLines()
{
    const QString longText = QStringLiteral("Workstation of the support team on the third floor, east wing");
    FormMain->SetHeaderNetwork(longText, longText, longText);
    // The 50 ms wait lets the layout apply the long text before the line counts are read.
    QTest::qWait(50);
    // Device and user stay on one line; the system may take more.
    QCOMPARE(MainItem(QStringLiteral("SkblNamePC"))->property("lineCount").toInt(), 1);
    QCOMPARE(MainItem(QStringLiteral("SklblNomeUser"))->property("lineCount").toInt(), 1);
    QVERIFY(MainItem(QStringLiteral("SkLblSO2"))->property("lineCount").toInt() > 1);
    // The three captions still share one baseline.
    QQuickItem *header = MainItem(QStringLiteral("GridPanelLayout1"));
    QList<qreal> baselines;
    for (const char *name : {"SkblNamePCCaption", "SklblNomeUserCaption", "SkLblSO2Caption"}) {
        QQuickItem *caption = MainItem(QString::fromLatin1(name));
        // Each caption's baseline is mapped into header coordinates. A label that grows taller and
        // shifts a caption then shows up as a differing y.
        baselines << caption->mapToItem(header, QPointF(0, caption->baselineOffset())).y();
    }
    QCOMPARE(baselines.at(1), baselines.at(0));
    QCOMPARE(baselines.at(2), baselines.at(0));
    // The real header values are restored so later tests see the usual header.
    TNetwork_Settings::LoadInfoHeaderNetwork();
}

void TstNetwork::commandEndedWhenProgramEnds()
{
    // The whole program in a child process, closed from the title bar while
    // a command runs: the command must not outlive it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes main run ChildProgram instead of the test case. The child is the same
    // executable.
    env.insert(QStringLiteral("QUILLMAR_TST_NETWORK_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The child closes itself after about 0.8 s. Running out of these 30 s means the title-bar
    // close did not end its event loop.
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.startsWith("pid "), out.constData());
    const qint64 pid = out.mid(4).trimmed().toLongLong();
    QVERIFY(pid > 0);
    // The child's command was meant to sleep for 60 s, so finding its process still alive means
    // the program's end did not end it.
    QVERIFY2(!ProcessExists(pid), "the command outlived the program");
}

void TstNetwork::actionButtonsFromTheKeyboard_data()
{
    buttonsRunTheirActions_data();
}

void TstNetwork::actionButtonsFromTheKeyboard()
{
    QFETCH(int, subPage);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(TNetworkType, action);
    ShowNetworkPage(TFormMain::TTabConSubMenu(subPage));
    QQuickItem *item = MainItem(button);
    QVERIFY(item);
    // A screen reader finds a button named by its visible text.
    QCOMPARE(AccessibleRole(item), QAccessible::Button);
    QCOMPARE(AccessibleName(item), text);
    QVERIFY(item->activeFocusOnTab());

    // A failing QCOMPARE inside this lambda returns only from the lambda. The currentTestFailed
    // check in the loop is what stops after the first failure.
    auto expectAction = [&] {
        if (TNetwork_Settings::IsDirectCommand(action)) {
            QCOMPARE(Panel(), (QStringList{QString::fromLatin1(MemberName(action)), "Success!"}));
        } else {
            QVERIFY(FormWidgets->AvisoCMDShown());
            QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(action));
        }
        WaitForIdleTimer();
        FormWidgets->SkSvgCloseClick();
        FormMain->MemoResultCMD()->Clear();
        FormWidgets->MemoCode()->Clear();
    };
    // Each key is tried in turn on the same button. expectAction closes the overlay and clears
    // both memos, so the next key starts from empty panels.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(item->hasActiveFocus());
        QTest::keyClick(FormMain->Window(), key);
        expectAction();
        if (QTest::currentTestFailed())
            return;
    }
}

int main(int argc, char **argv)
{
    // The QApplication is built before the branch, so both the child and the test run get the same
    // toolkit instance.
    QApplication toolkit(argc, argv);
    if (qEnvironmentVariableIsSet("QUILLMAR_TST_NETWORK_CHILD"))
        return ChildProgram();
    TstNetwork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network.moc"
