// The network page end to end: dispatcher, buttons, busy rules, processing
// card, closing lines, the elevated-command overlay and the identity header.
// Commands come from a harmless table that runs the `emit` helper.
#include "tools/EmitCommand.h"
#include "tools/LottieCoverage.h"
#include "views/Splash.view.h"
#include "network/FMX.Windows.DeviceInfo.h"
#include "platform/OutputLines.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/LineAssembler.h"
#include "platform/LottieItem.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include "tools/WindowTest.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#endif

Q_DECLARE_METATYPE(TNetworkType)

namespace {


const char *MemberName(TNetworkType t)
{
    static const char *names[] = {"ntComputerInfo",
                                  "ntShowArpTable",
                                  "ntPingTest",
                                  "ntTraceRoute",
                                  "ntLinkQualityTest",
                                  "ntChangeIP",
                                  "ntResetTCPStack",
                                  "ntClearDNS",
                                  "ntTestWMIRepo",
                                  "ntRepairWMIRepo",
                                  "ntResetNetbios",
                                  "ntResetNetworkComponents",
                                  "ntRestoreWindowsUpdate",
                                  "ntValidateRestoreSystemFiles"};
    return names[t];
}

// Every direct action prints its own member name and ends at once.
TCommandTable MarkerTable()
{
    TCommandTable table;
    for (int i = 0; i < NetworkTypeCount; ++i)
        if (TNetwork_Settings::IsDirectCommand(TNetworkType(i)))
            table[TNetworkType(i)] = Emit({"--line", QString::fromLatin1(MemberName(TNetworkType(i)))});
    return table;
}

// The program in this process: the main window and the overlay host.
void CreateProgram(TApplication &app)
{
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
    app.CreateForms();
    app.SetMainForm(FormMain);
    FormMain->Show();
}

// Run as a child of the test: starts a long command from the trace-route
// button and closes the program from the title bar while the command runs.
int ChildProgram()
{
    TApplication app;
    app.SetErrorBoxHandler([](const QString &t) { std::fprintf(stderr, "error box: %s\n", qPrintable(t)); });
    app.SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "message box: %s\n", qPrintable(t)); });
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntTraceRoute, Emit({"--line", "hop", "--sleep-ms", "60000"})}});
    CreateProgram(app);
    QTimer::singleShot(0, [] { FormMain->BtnNoDestinoClick(); });
    QTimer::singleShot(800, [] {
        std::printf("pid %lld\n", static_cast<long long>(TNetwork_Settings::FProcess->ProcessId()));
        std::fflush(stdout);
        FormMain->SkSvgCloseSistemClick();
    });
    return qApp->exec();
}

} // namespace

class TstNetwork : public QObject
{
    Q_OBJECT

    std::unique_ptr<TApplication> app;
    QStringList errors;
    QStringList messages;

    QQuickItem *Item(TForm *form, const QString &name) { return FindItem(form, name); }
    QQuickItem *MainItem(const QString &name) { return Item(FormMain, name); }
    // Overlay items live in the host's window object tree wherever they are shown.
    QQuickItem *OverlayItem(const QString &name) { return Item(FormWidgets, name); }

    QStringList Panel() const { return FormMain->MemoResultCMD()->Lines(); }
    QStringList Script() const { return FormWidgets->MemoCode()->Lines(); }

    void ClickAt(QQuickItem *item, QPointF local = QPointF(-1, -1))
    {
        QVERIFY(item);
        if (local.x() < 0)
            local = QPointF(item->width() / 2, item->height() / 2);
        const QPoint at = item->mapToScene(local).toPoint();
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, at);
    }

    void ShowNetworkPage(TFormMain::TTabConSubMenu sub)
    {
        switch (sub) {
        case TFormMain::TabInfo:
            FormMain->BtnInfosRedeClick();
            break;
        case TFormMain::TabOutrosTestes:
            FormMain->BtnOutrosTestesClick();
            break;
        case TFormMain::TabAjustes:
            FormMain->BtnAjustesClick();
            break;
        }
        QTRY_VERIFY(!FormMain->Sliding());
        // Let the sub-page be laid out before anything is clicked on it.
        QTest::qWait(100);
    }

    void WaitForIdleTimer() { QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerProcessando.isActive(), 5000); }

    QImage Grab() { return FormMain->Window()->grabWindow(); }

    // A point of an item in window pixels (the grab's coordinates).
    static QPoint At(QQuickItem *item, qreal x, qreal y) { return item->mapToScene(QPointF(x, y)).toPoint(); }

    static int Distance(QColor a, QColor b)
    {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }

    // The page's ground, the colour the panels sit on.
    static QColor Ground() { return QColor(0xF7, 0xF8, 0xFB); }

    QString AccessibleName(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    QAccessible::Role AccessibleRole(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->role() : QAccessible::NoRole;
    }

    // Maximises the main window; without a window manager the window is
    // given the screen's size the way one would.
    void Maximise()
    {
        const QRect normal = FormMain->Window()->geometry();
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(FormMain->Maximized());
        QTest::qWait(300);
        if (FormMain->Window()->geometry() == normal)
            FormMain->Window()->setGeometry(FormMain->Window()->screen()->availableGeometry());
        QTRY_VERIFY(FormMain->Window()->width() > normal.width());
        QTest::qWait(300);
        FNormalGeometry = normal;
    }
    void Restore()
    {
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(!FormMain->Maximized());
        FormMain->Window()->setGeometry(FNormalGeometry);
        QTRY_COMPARE(FormMain->Window()->geometry(), FNormalGeometry);
    }
    QRect FNormalGeometry;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dispatcherEndState_data();
    void dispatcherEndState();
    void buttonsRunTheirActions_data();
    void buttonsRunTheirActions();
    void nothingPrintedGivesOnlySuccess();
    void failingCommandShowsItsErrorAndExitCode();
    void lastLineWithoutLineFeedIsKept();
    void outputIsPlainText();
    void breaksInsideAnOutputLine_data();
    void breaksInsideAnOutputLine();
    void outputLinesModelFollowsThePanel();
    void longOutputShownThroughTheLineView();
    void longOutputSelectsAndCopies();
    void longOutputKeepsItsBounds();
    void longLinesArriveInPieces();
    void stillRunningAfterTheWait();
    void programThatDoesNotExist_data();
    void programThatDoesNotExist();
    void secondActionInsideTheWaitEndsTheFirst();
    void changeIpBlocksOtherActions();
    void changeIpRefusedWhileAnotherCommandRuns();
    void processingCardFollowsTheRunner();
    void inertActionStopsTheTimerAtFirstTick();
    void netbiosScriptAlwaysWhole_data();
    void netbiosScriptAlwaysWhole();
    void overlayShowsAndHides();
    void overlayTakesThePointer();
    void overlayCardStaysCentred();
    void overlayTexts();
    void identityHeader();
    void commandEndedWhenProgramEnds();
    void actionButtonsFromTheKeyboard_data();
    void actionButtonsFromTheKeyboard();
    void overlayFromTheKeyboard();
    void headerValuesKeepTheirLines();
    void processingCardLook();
    void gearsStayWholeBesideTheLabel_data();
    void gearsStayWholeBesideTheLabel();
    void outputPanelShowsThePageGround();
};

void TstNetwork::initTestCase()
{
    PointConnectivityOffline();
    TFormMain::SetSlideDuration(40);
    app = RecordingApplication(&errors, &messages);
    CreateProgram(*app);
    QVERIFY(QTest::qWaitForWindowExposed(FormMain->Window()));
}

void TstNetwork::init()
{
    TNetwork_Settings::SetCommandTable(MarkerTable());
}

void TstNetwork::cleanup()
{
    TNetwork_Settings::ReleaseProcess();
    FormWidgets->SkSvgCloseClick();
    FormWidgets->MemoCode()->Clear();
    FormMain->MemoResultCMD()->Clear();
    FormMain->TimerProcessando.stop();
    FormMain->SetRectProcessandoVisible(false);
    FormMain->FProcessing = false;
    errors.clear();
    messages.clear();
}

void TstNetwork::cleanupTestCase()
{
    TNetwork_Settings::SetCommandTable(std::nullopt);
    app.reset();
}

void TstNetwork::dispatcherEndState_data()
{
    QTest::addColumn<TNetworkType>("action");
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

    TNetwork_Settings::GetDataCMD(action, FormMain->MemoResultCMD());

    // A fresh runner every time; the earlier one is released.
    QVERIFY(earlier.isNull());
    QVERIFY(TNetwork_Settings::FProcess);
    QVERIFY(!TNetwork_Settings::FProcess->IsRunning());
    QCOMPARE(TNetwork_Settings::FMemo.data(), FormMain->MemoResultCMD());
    QVERIFY(FormMain->TimerProcessando.isActive());

    const bool direct = TNetwork_Settings::IsDirectCommand(action);
    const bool elevated = TNetwork_Settings::IsElevatedScript(action);
    QCOMPARE(TNetwork_Settings::FProcess->ProcessId() > 0, direct);
    if (direct)
        QCOMPARE(Panel(), (QStringList{QString::fromLatin1(MemberName(action)), "Success!"}));
    else
        QCOMPARE(Panel(), QStringList());

    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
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
    QVERIFY(errors.isEmpty());
    QVERIFY(messages.isEmpty());
}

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
    QCOMPARE(item->parentItem()->objectName(), QStringList({"TabInfo", "TabOutrosTestes", "TabAjustes"}).at(subPage));

    ClickAt(item);

    if (TNetwork_Settings::IsDirectCommand(action)) {
        QCOMPARE(Panel(), (QStringList{QString::fromLatin1(MemberName(action)), "Success!"}));
        QVERIFY(!FormWidgets->AvisoCMDShown());
    } else {
        QCOMPARE(Panel(), QStringList());
        QVERIFY(FormWidgets->AvisoCMDShown());
        QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(action));
    }
    QCOMPARE(FormMain->FProcessing, action == ntChangeIP);
    WaitForIdleTimer();
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::nothingPrintedGivesOnlySuccess()
{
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
    QCOMPARE(Panel(), (QStringList{"Call was canceled by the message filter.",
                                   "The requested operation requires elevation.", "Failed! (exit code 5)"}));
    QVERIFY(errors.isEmpty());
}

void TstNetwork::lastLineWithoutLineFeedIsKept()
{
    TNetwork_Settings::SetCommandTable(
        TCommandTable{{ntShowArpTable, Emit({"--hex", "0a0a426c6f636b20310a0a0a426c6f636b20320d0a"
                                                      "54616c6c"})}});
    FormMain->BtnTabelaEnderecoClick();
    QCOMPARE(Panel(), (QStringList{"Block 1", "Block 2", "Tall", "Success!"}));
}

void TstNetwork::outputIsPlainText()
{
    ShowNetworkPage(TFormMain::TabInfo);
    const QString markup = QStringLiteral("<b>bold</b> &amp; <i>x</i>");
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--line", markup})}});
    FormMain->BtnDataNetworkClick();
    QCOMPARE(Panel(), (QStringList{markup, "Success!"}));
    QQuickItem *memo = MainItem(QStringLiteral("MemoResultCMD"));
    QCOMPARE(memo->property("text").toString(), markup + QStringLiteral("\nSuccess!"));
    // What is drawn is every character of the markup.
    QCOMPARE(memo->property("length").toInt(), int(markup.size() + 1 + 8));
}

void TstNetwork::breaksInsideAnOutputLine_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line separator") << "61e280a8620a" << "a b";
    QTest::newRow("paragraph separator") << "61e280a9620a" << "a b";
    QTest::newRow("frame marks") << "61efb79062efb791630a" << QStringLiteral("a\uFFFDb\uFFFDc");
}

// A character the panel's text would take as a break stays inside its line:
// the panel has exactly the runner's lines, and a copy of the panel holds
// exactly what it shows.
void TstNetwork::breaksInsideAnOutputLine()
{
    QFETCH(QString, hex);
    QFETCH(QString, shown);
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--hex", hex})}});
    FormMain->BtnDataNetworkClick();
    QCOMPARE(Panel(), (QStringList{shown, "Success!"}));
    QQuickItem *memo = MainItem(QStringLiteral("MemoResultCMD"));
    auto *document = memo->property("textDocument").value<QQuickTextDocument *>();
    QVERIFY(document);
    QCOMPARE(document->textDocument()->blockCount(), 2);
    QVERIFY(QMetaObject::invokeMethod(memo, "selectAll"));
    QVERIFY(QMetaObject::invokeMethod(memo, "copy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), shown + QStringLiteral("\nSuccess!"));
}

void TstNetwork::outputLinesModelFollowsThePanel()
{
    TMemo memo;
    memo.SetLongOutputLines(3);
    TOutputLinesModel model;
    model.SetMemo(&memo);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto rows = [&model] {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i)).toString();
        return out;
    };

    // Up to the limit the lines stay in the text; the list is empty.
    memo.AppendLines({"one", "two"});
    memo.Append("three");
    QVERIFY(!memo.LongOutput());
    QCOMPARE(model.Count(), 0);
    QCOMPARE(memo.Lines(), (QStringList{"one", "two", "three"}));

    // Past it every line, the earlier ones included, moves to the list in
    // order and the text is emptied.
    memo.AppendLines({"four", "five"});
    QVERIFY(memo.LongOutput());
    QCOMPARE(rows(), (QStringList{"one", "two", "three", "four", "five"}));
    QCOMPARE(memo.Lines(), rows());
    QCOMPARE(memo.LineCount(), 5);
    QCOMPARE(reset.size(), 1);

    // Further lines only insert rows at the end; a line never splits.
    memo.AppendLines({"six", QStringLiteral("se\u2028ven")});
    memo.Append(QString());
    QCOMPARE(rows(), (QStringList{"one", "two", "three", "four", "five", "six", "se ven", ""}));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(inserted.size(), 2);

    // Cleared: back to the text, the list empty.
    memo.Clear();
    QVERIFY(!memo.LongOutput());
    QCOMPARE(model.Count(), 0);
    QCOMPARE(memo.Lines(), QStringList());
    memo.Append("again");
    QCOMPARE(memo.Lines(), QStringList{"again"});
    QCOMPARE(model.Count(), 0);
}

void TstNetwork::longOutputShownThroughTheLineView()
{
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(
        TCommandTable{{ntComputerInfo, Emit({"--flood", "3000"})}, {ntShowArpTable, Emit({"--line", "short"})}});
    QQuickItem *memo = MainItem(QStringLiteral("MemoResultCMD"));
    QQuickItem *home = memo->parentItem();
    QQuickItem *lineView = MainItem(QStringLiteral("MemoResultCMDLongOutput"));
    QVERIFY(home);
    QVERIFY(!lineView->isVisible());

    FormMain->BtnDataNetworkClick();
    const QStringList lines = Panel();
    QCOMPARE(lines.size(), 3001);
    QCOMPARE(lines.last(), QStringLiteral("Success!"));
    // Whole and in order across the move from the text to the line list.
    for (int i = 0; i < 3000; ++i)
        QVERIFY2(lines[i].startsWith(QStringLiteral("flood %1 ").arg(i + 1, 8, 10, QLatin1Char('0'))),
                 qPrintable(lines[i]));
    // The text area has left the scene; the line view shows every line.
    QVERIFY(!memo->parentItem());
    QVERIFY(lineView->isVisible());
    QCOMPARE(lineView->property("count").toInt(), 3001);

    // The next action empties the panel and the text area is back.
    FormMain->BtnTabelaEnderecoClick();
    QCOMPARE(Panel(), (QStringList{"short", "Success!"}));
    QCOMPARE(memo->parentItem(), home);
    QVERIFY(memo->isVisible());
    QVERIFY(!lineView->isVisible());
}

// Past its text area the panel still lets the user select and copy, with the
// mouse and with the keyboard, whatever the length.
void TstNetwork::longOutputSelectsAndCopies()
{
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--flood", "3000"})}});
    FormMain->BtnDataNetworkClick();
    QQuickItem *lineView = MainItem(QStringLiteral("MemoResultCMDLongOutput"));
    QVERIFY(lineView->isVisible());
    const QStringList lines = Panel();
    QCOMPARE(lines.size(), 3001);
    QWindow *window = FormMain->Window();
    QClipboard *clipboard = QGuiApplication::clipboard();
    QTest::qWait(100);

    // Everything: a click into the panel, Ctrl+A, Ctrl+C.
    ClickAt(lineView, QPointF(40, 10));
    QTRY_VERIFY(lineView->hasActiveFocus());
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.join(QLatin1Char('\n')));

    // A drag across three rows: from inside the first to inside the third.
    const QPoint from = At(lineView, 60, 10);
    const QPoint to = At(lineView, 120, 10 + 2 * (lineView->property("contentHeight").toReal() / 3001));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QString dragged = clipboard->text();
    QCOMPARE(dragged.count(QLatin1Char('\n')), 2);
    const QStringList parts = dragged.split(QLatin1Char('\n'));
    QVERIFY2(parts[0].size() > 0 && lines[0].endsWith(parts[0]) && parts[0].size() < lines[0].size(), qPrintable(parts[0]));
    QCOMPARE(parts[1], lines[1]);
    QVERIFY2(parts[2].size() > 0 && lines[2].startsWith(parts[2]) && parts[2].size() < lines[2].size(), qPrintable(parts[2]));

    // The keyboard: from the start of the first row, Shift+Down twice and
    // Shift+End take three whole rows.
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.mid(0, 3).join(QLatin1Char('\n')));
    // Shift+Ctrl+End runs to the very end.
    QTest::keyClick(window, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), lines.join(QLatin1Char('\n')));
}

// Output that never ends keeps the panel bounded: the oldest lines go, the
// panel says how many, and the rows and the selection follow.
void TstNetwork::longOutputKeepsItsBounds()
{
    ShowNetworkPage(TFormMain::TabInfo);
    TMemo *panel = FormMain->MemoResultCMD();
    TOutputLinesModel model;
    model.SetMemo(panel);
    QStringList batch;
    const int total = int(TMemo::KeptLines) + 10000;
    for (int i = 0; i < total; ++i)
        batch << QString::number(i);
    panel->AppendLines(batch.mid(0, 2000));
    model.select(1500, 0, 1500, 2);
    QCOMPARE(model.selectedText(), QStringLiteral("15"));
    panel->AppendLines(batch.mid(2000));
    QCOMPARE(panel->LineCount(), int(TMemo::KeptLines));
    QCOMPARE(panel->DroppedLines(), qint64(10000));
    QCOMPARE(panel->Lines().first(), QStringLiteral("10000"));
    QCOMPARE(panel->Lines().last(), QString::number(total - 1));
    QCOMPARE(model.rowCount(), int(TMemo::KeptLines));
    // The selected text has gone with its lines: nothing is left selected.
    QVERIFY(!model.HasSelection());
    QQuickItem *note = MainItem(QStringLiteral("MemoResultCMDDropped"));
    QTRY_VERIFY(note->isVisible());
    QVERIFY2(note->property("text").toString().contains(QStringLiteral("10.000")), qPrintable(note->property("text").toString()));

    // Characters count too: lines as long as the runner makes them keep the
    // panel under its bound long before the line count would.
    panel->Clear();
    QVERIFY(!note->isVisible());
    const qsizetype width = qsizetype(TLineAssembler::MaxColumns);
    const int count = int(TMemo::KeptCharacters / width) + 100;
    panel->AppendLines(QStringList(count, QString(width, u'x')));
    QCOMPARE(qsizetype(panel->LineCount()), TMemo::KeptCharacters / width);
    QCOMPARE(panel->DroppedLines(), qint64(100));
    panel->Clear();
}

// A line without break points, however long, reaches the panel in pieces of
// the assembler's width, and a long run moves the panel to its line view.
void TstNetwork::longLinesArriveInPieces()
{
    ShowNetworkPage(TFormMain::TabInfo);
    const int width = int(TLineAssembler::MaxColumns);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--run", QString::number(2 * width + 100), "--hex", "0a"})},
                                                     {ntShowArpTable, Emit({"--run", "300000"})}});
    FormMain->BtnDataNetworkClick();
    const QStringList lines = Panel();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].size(), width);
    QCOMPARE(lines[1].size(), width);
    QCOMPARE(lines[2].size(), 100);
    QCOMPARE(lines[3], QStringLiteral("Success!"));
    QVERIFY(!FormMain->MemoResultCMD()->LongOutput());

    FormMain->BtnTabelaEnderecoClick();
    QVERIFY(FormMain->MemoResultCMD()->LongOutput());
    QCOMPARE(Panel().size(), 300000 / width + 2);
    QVERIFY(MainItem(QStringLiteral("MemoResultCMDLongOutput"))->isVisible());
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
    const QString missing = QStringLiteral("quillmar-no-such-program-42 -n 1");
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, missing}, {ntChangeIP, missing}});
    FormMain->MemoResultCMD()->Append(QStringLiteral("earlier"));
    if (changeIp)
        FormMain->BtnTrocaIPClick();
    else
        FormMain->BtnTestPingClick();

    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("No such file")), qPrintable(errors.first()));
    QCOMPARE(Panel(), QStringList());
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
    QTest::qWait(300);
    QCOMPARE(Panel(), (QStringList{"ntComputerInfo", "Success!"}));
    QVERIFY(messages.isEmpty());
}

void TstNetwork::changeIpBlocksOtherActions()
{
    TCommandTable table = MarkerTable();
    table[ntChangeIP] = Emit({"--line", "renewing", "--sleep-ms", "1500"});
    TNetwork_Settings::SetCommandTable(table);

    QStringList panelAfterRefusals;
    bool aliveAfterRefusals = false;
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

    QCOMPARE(messages, (QStringList{TNetwork_Settings::BusyMessage, TNetwork_Settings::BusyMessage}));
    QCOMPARE(messagesAfterSecondTrocaIP, 0);
    QCOMPARE(panelAfterRefusals, QStringList{"renewing"});
    QVERIFY(aliveAfterRefusals);
    QVERIFY(!FormWidgets->AvisoCMDShown());
    QCOMPARE(Script(), QStringList());
    QCOMPARE(Panel(), (QStringList{"renewing", "Success!"}));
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
    QTimer::singleShot(400, [&] {
        pid = TNetwork_Settings::FProcess->ProcessId();
        FormMain->BtnTrocaIPClick();     // sets FProcessing, then refused as busy
        FormMain->BtnDataNetworkClick(); // refused as well now
        runningAfter = ProcessExists(pid);
    });
    FormMain->BtnNoDestinoClick();

    QVERIFY(runningAfter);
    QCOMPARE(messages, (QStringList{TNetwork_Settings::BusyMessage, TNetwork_Settings::BusyMessage}));
    QCOMPARE(Panel(), (QStringList{"tracing", "done", "Success!"}));
    // The flag stays set until the timer finds the runner idle.
    QVERIFY(FormMain->FProcessing);
    WaitForIdleTimer();
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::processingCardFollowsTheRunner()
{
    ShowNetworkPage(TFormMain::TabOutrosTestes);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, Emit({"--line", "reply", "--sleep-ms", "2600"})}});
    QQuickItem *card = MainItem(QStringLiteral("RectProcessando"));
    QVERIFY(card);
    QVERIFY(!card->isVisible());

    bool cardSeen = false;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, [&] { cardSeen = cardSeen || card->isVisible(); });
    sampler.start(50);
    FormMain->BtnTestPingClick();
    sampler.stop();

    QVERIFY2(cardSeen, "the card shows while the command runs");
    QCOMPARE(Panel(), (QStringList{"reply", "Success!"}));
    WaitForIdleTimer();
    QVERIFY(!card->isVisible());

    // A command that ends within the first second never shows the card.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, Emit({"--line", "quick"})}});
    QSignalSpy changes(FormMain, &TFormMain::rectProcessandoVisibleChanged);
    FormMain->BtnTestPingClick();
    WaitForIdleTimer();
    QCOMPARE(changes.size(), 0);
}

void TstNetwork::inertActionStopsTheTimerAtFirstTick()
{
    FormMain->FProcessing = true;
    FormMain->SetRectProcessandoVisible(true);
    FormMain->MemoResultCMD()->Append(QStringLiteral("earlier"));
    // A direct action without a command line in the table runs nothing.
    TNetwork_Settings::SetCommandTable(TCommandTable{});
    TNetwork_Settings::GetDataCMD(ntLinkQualityTest, FormMain->MemoResultCMD());
    QCOMPARE(Panel(), QStringList());
    QVERIFY(FormMain->TimerProcessando.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerProcessando.isActive(), 2500);
    QVERIFY(!FormMain->RectProcessandoVisible());
    QVERIFY(!FormMain->FProcessing);
}

void TstNetwork::netbiosScriptAlwaysWhole_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::newRow("right after start") << QList<int>{};
    QTest::newRow("after the WMI test") << QList<int>{int(ntTestWMIRepo)};
    QTest::newRow("twice in a row") << QList<int>{int(ntResetNetbios)};
    QTest::newRow("after Windows Update, closed") << QList<int>{int(ntRestoreWindowsUpdate), -1};
}

void TstNetwork::netbiosScriptAlwaysWhole()
{
    QFETCH(QList<int>, before);
    for (int step : before) {
        if (step < 0)
            FormWidgets->SkSvgCloseClick();
        else
            TNetwork_Settings::GetDataCMD(TNetworkType(step), FormMain->MemoResultCMD());
    }
    FormMain->BtnRedefinirNetBiosClick();
    QCOMPARE(Script(), (QStringList{"nbtstat -RR", "ipconfig /renew", "netsh winsock reset"}));
    QVERIFY(FormWidgets->AvisoCMDShown());
}

void TstNetwork::overlayShowsAndHides()
{
    ShowNetworkPage(TFormMain::TabAjustes);
    FormMain->BtnRepararWMIClick();
    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
    QQuickItem *content = MainItem(QStringLiteral("RectBackground"));
    QCOMPARE(overlay->parentItem(), content);
    QVERIFY(overlay->isVisible());
    // It covers the window below the title bar, which stays free.
    const QRectF area = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    QCOMPARE(area, content->mapRectToScene(QRectF(0, 0, content->width(), content->height())));
    QCOMPARE(area.top(), MainItem(QStringLiteral("RectStatusBar"))->height());

    // The user may edit the script; closing keeps it.
    QQuickItem *memoCode = OverlayItem(QStringLiteral("MemoCode"));
    QCOMPARE(memoCode->property("readOnly").toBool(), false);
    QVERIFY(QMetaObject::invokeMethod(memoCode, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("rem "))));
    const QString edited = FormWidgets->MemoCode()->Text();
    QVERIFY(edited.startsWith(QLatin1String("rem sc config winmgmt")));

    ClickAt(OverlayItem(QStringLiteral("SkSvgClose")));
    QVERIFY(!FormWidgets->AvisoCMDShown());
    QCOMPARE(overlay->parentItem(), OverlayItem(QStringLiteral("LaySlotAvisoCMD")));
    QCOMPARE(overlay->window(), FormWidgets->Window());
    QVERIFY(!FormWidgets->Window()->isVisible());
    QCOMPARE(FormWidgets->MemoCode()->Text(), edited);

    // The same button again shows its script once.
    FormMain->BtnRepararWMIClick();
    QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(ntRepairWMIRepo));
    QCOMPARE(overlay->parentItem(), content);
}

void TstNetwork::overlayTakesThePointer()
{
    ShowNetworkPage(TFormMain::TabInfo);
    FormMain->BtnResetarRedeClick();
    QVERIFY(FormWidgets->AvisoCMDShown());
    const QPointer<TRunProcess> runner = TNetwork_Settings::FProcess;
    FormMain->MemoResultCMD()->Append(QStringLiteral("untouched"));

    // A network button and a side-menu entry under the backdrop.
    ClickAt(MainItem(QStringLiteral("BtnDataNetwork")));
    ClickAt(MainItem(QStringLiteral("BtnHome")));
    QTest::qWait(200);
    QCOMPARE(Panel(), QStringList{"untouched"});
    QCOMPARE(TNetwork_Settings::FProcess.data(), runner.data());
    QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabNetwork));

    // The title bar's controls still work.
    const QRectF statusBar = MainItem(QStringLiteral("RectStatusBar"))->mapRectToScene(QRectF(0, 0, 10, 10));
    QVERIFY(FormMain->Window()->contentItem()->childAt(statusBar.center().x(), statusBar.center().y()));
    ClickAt(MainItem(QStringLiteral("SkSvgFormResize")));
    QTRY_VERIFY(FormMain->Maximized());
    ClickAt(MainItem(QStringLiteral("SkSvgFormResize")));
    QTRY_VERIFY(!FormMain->Maximized());
}

void TstNetwork::overlayCardStaysCentred()
{
    FormMain->BtnValidarWindowsClick();
    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
    QQuickItem *card = OverlayItem(QStringLiteral("RectCountainerAviso"));
    const QSize original = FormMain->Window()->size();
    for (const QSize size : {QSize(1300, 900), QSize(800, 640), original}) {
        FormMain->Window()->resize(size);
        QTRY_COMPARE(FormMain->Window()->size(), size);
        QTRY_COMPARE(overlay->height(), qreal(size.height() - 33));
        QCOMPARE(QSizeF(card->width(), card->height()), QSizeF(652, 561));
        const QPointF cardCentre = card->mapToItem(overlay, QPointF(326, 280.5));
        QCOMPARE(cardCentre, QPointF(overlay->width() / 2, overlay->height() / 2));
    }
}

void TstNetwork::overlayTexts()
{
    FormMain->BtnTesteWMIClick();
    auto text = [this](const char *name) {
        return OverlayItem(QString::fromLatin1(name))->property("text").toString();
    };
    QCOMPARE(text("SkLblMsgObsCmdLead") + text("SkLblMsgObsCmdTitle"),
             QStringLiteral("Atenção: Execução de Comando Especial"));
    QCOMPARE(text("SkLabel49"),
             QStringLiteral("Este procedimento requer permissões especiais e deve ser realizado diretamente no Prompt "
                            "de Comando (CMD) com privilégios de administrador. Por favor, siga as instruções abaixo "
                            "para garantir a execução correta:"));
    QCOMPARE(text("SkLabel1"), QStringLiteral("1. Abra o Prompt de Comando como Administrador:"));
    QCOMPARE(text("SkLabel2"),
             QStringLiteral("•  Clique com o botão direito no botão Iniciar do Windows e selecione \"Prompt de "
                            "Comando (Admin)\" ou \"Windows PowerShell (Admin)\"."));
    QCOMPARE(text("SkLabel3"),
             QStringLiteral("• Se solicitado pelo Controle de Conta de Usuário (UAC), clique em \"Sim\" para "
                            "permitir que o Prompt de Comando execute com privilégios administrativos."));
    QCOMPARE(text("SkLabel4"), QStringLiteral("Copiar código"));
    QCOMPARE(FormWidgets->Window()->title(), QStringLiteral("FormWidgets"));
    QCOMPARE(FormWidgets->Window()->size(), QSize(939, 709));
    QVERIFY(OverlayItem(QStringLiteral("BtnCopyCode"))->isVisible());
}

void TstNetwork::identityHeader()
{
    TNetwork_Settings::LoadInfoHeaderNetwork();
    QCOMPARE(FormMain->SkblNamePC(), TWindowsInfoProvider::GetComputerName());
    QCOMPARE(FormMain->SklblNomeUser(), TWindowsInfoProvider::GetUserName());
    QCOMPARE(FormMain->SkLblSO2(), TWindowsInfoProvider::GetWindowsVersion());
    QCOMPARE(MainItem(QStringLiteral("SkblNamePC"))->property("text").toString(),
             TWindowsInfoProvider::GetComputerName());
    QCOMPARE(MainItem(QStringLiteral("SkLblSO2"))->property("text").toString(),
             TWindowsInfoProvider::GetWindowsVersion());
}

void TstNetwork::commandEndedWhenProgramEnds()
{
    // The whole program in a child process, closed from the title bar while
    // a command runs: the command must not outlive it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMAR_TST_NETWORK_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.startsWith("pid "), out.constData());
    const qint64 pid = out.mid(4).trimmed().toLongLong();
    QVERIFY(pid > 0);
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
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(item->hasActiveFocus());
        QTest::keyClick(FormMain->Window(), key);
        expectAction();
        if (QTest::currentTestFailed())
            return;
    }
}

void TstNetwork::overlayFromTheKeyboard()
{
    ShowNetworkPage(TFormMain::TabAjustes);
    QWindow *window = FormMain->Window();
    QQuickItem *opener = MainItem(QStringLiteral("BtnRepararWMI"));
    QQuickItem *copy = OverlayItem(QStringLiteral("BtnCopyCode"));
    QQuickItem *close = OverlayItem(QStringLiteral("SkSvgClose"));
    QQuickItem *memoCode = OverlayItem(QStringLiteral("MemoCode"));
    QCOMPARE(AccessibleRole(copy), QAccessible::Button);
    QCOMPARE(AccessibleName(copy), QStringLiteral("Copiar código"));
    QCOMPARE(AccessibleRole(close), QAccessible::Button);
    QCOMPARE(AccessibleName(close), QStringLiteral("Fechar"));
    QVERIFY(!AccessibleName(memoCode).isEmpty());

    // Opened from the keyboard, the overlay takes the keyboard: the copy
    // button first, and Tab goes round the overlay's controls only.
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(FormWidgets->AvisoCMDShown());
    QTRY_VERIFY(copy->hasActiveFocus());
    QList<QQuickItem *> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        visited << qobject_cast<QQuickWindow *>(window)->activeFocusItem();
    }
    QCOMPARE(visited, (QList<QQuickItem *>{memoCode, close, copy}));
    QTest::keyClick(window, Qt::Key_Backtab);
    QVERIFY(close->hasActiveFocus());

    // Enter on the copy button copies the script as shown.
    QGuiApplication::clipboard()->clear();
    copy->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), Script().join(QStringLiteral("\r\n")));
    QVERIFY(FormWidgets->AvisoCMDShown());

    // Escape closes it and the keyboard is back on the button that opened it.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!FormWidgets->AvisoCMDShown());
    QTRY_VERIFY(opener->hasActiveFocus());

    // Space and Enter on the close icon close it as well.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Enter}) {
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(FormWidgets->AvisoCMDShown());
        QTRY_VERIFY(copy->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(close->hasActiveFocus());
        QTest::keyClick(window, key);
        QVERIFY(!FormWidgets->AvisoCMDShown());
        QTRY_VERIFY(opener->hasActiveFocus());
    }
    QVERIFY(errors.isEmpty());
}

void TstNetwork::headerValuesKeepTheirLines()
{
    const QString longText = QStringLiteral("Workstation of the support team on the third floor, east wing");
    FormMain->SetHeaderNetwork(longText, longText, longText);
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
        baselines << caption->mapToItem(header, QPointF(0, caption->baselineOffset())).y();
    }
    QCOMPARE(baselines.at(1), baselines.at(0));
    QCOMPARE(baselines.at(2), baselines.at(0));
    TNetwork_Settings::LoadInfoHeaderNetwork();
}

void TstNetwork::processingCardLook()
{
    ShowNetworkPage(TFormMain::TabOutrosTestes);
    FormMain->SetRectProcessandoVisible(true);
    QQuickItem *card = MainItem(QStringLiteral("RectProcessando"));
    QQuickItem *gears = MainItem(QStringLiteral("SkAnimatedImage3"));
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(card->height(), 50.0);

    // The gears: 167 x 170, 8 from the card's left, reaching 56 above it.
    QCOMPARE(gears->mapRectToItem(card, QRectF(0, 0, gears->width(), gears->height())), QRectF(8, -56, 167, 170));
    QVERIFY(gears->property("running").toBool());
    QTest::qWait(300);

    const QImage shot = Grab();
    const QColor fill(0xFB, 0xFB, 0xFB);
    // Only the two top corners are round.
    QCOMPARE(QColor(shot.pixel(At(card, card->width() - 1, card->height() - 1))), fill);
    QVERIFY(Distance(shot.pixel(At(card, card->width() - 1, 0)), fill) > 0);
    QCOMPARE(QColor(shot.pixel(At(card, card->width() - 12, card->height() / 2))), fill);
    // Some of the gears' drawing lies above the card's top edge.
    bool drawnAbove = false;
    for (int x = 8; x < 175 && !drawnAbove; ++x)
        for (int y = -56; y < -2 && !drawnAbove; ++y)
            drawnAbove = Distance(shot.pixel(At(card, x, y)), Ground()) > 40;
    QVERIFY(drawnAbove);
    // A shadow lies along the card's right edge, and along the sub-menu panel's.
    QVERIFY(Distance(shot.pixel(At(card, card->width() + 2, card->height() / 2)), Ground()) > 3);
    QQuickItem *subMenu = MainItem(QStringLiteral("Rectangle5"));
    QVERIFY(Distance(shot.pixel(At(subMenu, subMenu->width() + 2, subMenu->height() / 2)), Ground()) > 2);

    FormMain->SetRectProcessandoVisible(false);
    QTRY_VERIFY(!gears->isVisible());
}

void TstNetwork::gearsStayWholeBesideTheLabel_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Every frame of the gears lies in the part of their box that shows (the
// card's bottom is the page's) and keeps off the card's label.
void TstNetwork::gearsStayWholeBesideTheLabel()
{
    QFETCH(bool, maximised);
    ShowNetworkPage(TFormMain::TabOutrosTestes);
    if (maximised)
        Maximise();
    FormMain->SetRectProcessandoVisible(true);
    QQuickItem *card = MainItem(QStringLiteral("RectProcessando"));
    auto *gears = qobject_cast<LottieItem *>(MainItem(QStringLiteral("SkAnimatedImage3")));
    QTRY_VERIFY(card->isVisible());
    QQuickItem *label = nullptr;
    for (QQuickItem *child : card->childItems())
        if (child->property("text").toString() == QLatin1String("Processando..."))
            label = child;
    QVERIFY(label && gears);
    const QQuickItem *page = MainItem(QStringLiteral("TabNetwork"));
    const qreal pageBottom = page->mapToItem(card, QPointF(0, page->height())).y();
    const QRectF ink = label->mapRectToItem(
        card, QRectF((label->width() - label->property("contentWidth").toReal()) / 2,
                     (label->height() - label->property("contentHeight").toReal()) / 2,
                     label->property("contentWidth").toReal(), label->property("contentHeight").toReal()));
    const QPointF origin = gears->mapToItem(card, QPointF(0, 0));

    for (int frame = 0; frame < gears->frameCount(); frame += 9) {
        const TLottieCoverage coverage =
            LottieCoverage(gears, frame, origin, [&](const QRectF &pixel) { return ink.intersects(pixel); });
        const QRectF drawn = coverage.Drawn;
        const bool onLabel = coverage.Touches;
        QVERIFY2(drawn.bottom() <= qMin(card->height(), pageBottom),
                 qPrintable(QStringLiteral("frame %1 reaches %2").arg(frame).arg(drawn.bottom())));
        // No gear is cut by the edges of its own canvas either.
        const QRectF box(origin, gears->size());
        QVERIFY2(drawn.left() > box.left() && drawn.top() > box.top() && drawn.right() < box.right(),
                 qPrintable(QStringLiteral("frame %1 touches the canvas edge").arg(frame)));
        QVERIFY2(!onLabel, qPrintable(QStringLiteral("frame %1 covers the label").arg(frame)));
        // Part of the drawing reaches above the card.
        QVERIFY(drawn.top() < 0);
    }
    FormMain->SetRectProcessandoVisible(false);
    if (maximised)
        Restore();
}

void TstNetwork::outputPanelShowsThePageGround()
{
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--line", "WWWWWWWWWWWWWWWWWWWWWWWW"})}});
    FormMain->BtnDataNetworkClick();
    QQuickItem *memo = MainItem(QStringLiteral("MemoResultCMD"));
    QCOMPARE(memo->property("selectionColor").value<QColor>(), QColor::fromRgba(0x7F2A96FF));

    Maximise();
    // Everything of the panel but its text is the page's ground: no frame,
    // no background, at the edges and in the empty part alike.
    QImage shot = Grab();
    // The panel's place: its layout less the margins left 5, top 15, right 15.
    QQuickItem *layout5 = MainItem(QStringLiteral("Layout5"));
    const QRectF area =
        layout5->mapRectToScene(QRectF(0, 0, layout5->width(), layout5->height()).adjusted(5, 15, -15, 0));
    QVERIFY(area.width() > 700);
    const int yEmpty = int(area.center().y());
    for (int x = int(area.left()); x < int(area.right()); x += 7)
        QCOMPARE(QColor(shot.pixel(x, yEmpty)), Ground());
    for (int y = int(area.top()) + 40; y < int(area.bottom()); y += 7) {
        QCOMPARE(QColor(shot.pixel(int(area.left()), y)), Ground());
        QCOMPARE(QColor(shot.pixel(int(area.right()) - 1, y)), Ground());
    }

    // Selected text shows the half-transparent blue over the ground.
    QVERIFY(QMetaObject::invokeMethod(memo, "selectAll"));
    QTest::qWait(200);
    shot = Grab();
    const QColor selected(0x90, 0xC7, 0xFD);
    bool found = false;
    const QRectF firstLine = memo->mapRectToScene(QRectF(0, 0, 120, 18));
    for (int x = int(firstLine.left()); x < int(firstLine.right()) && !found; ++x)
        for (int y = int(firstLine.top()); y < int(firstLine.bottom()) && !found; ++y)
            found = Distance(shot.pixel(x, y), selected) <= 3;
    QVERIFY2(found, "no pixel of the selection colour over the first line");
    QMetaObject::invokeMethod(memo, "deselect");
    Restore();
}

int main(int argc, char **argv)
{
    QApplication toolkit(argc, argv);
    if (qEnvironmentVariableIsSet("QUILLMAR_TST_NETWORK_CHILD"))
        return ChildProgram();
    TstNetwork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network.moc"
