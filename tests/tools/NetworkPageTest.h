#pragma once

// What the network page's tests share: the program in this process (the main
// window and the overlay host, offline), a harmless command table in which
// every direct action prints its own member name through the `emit` helper,
// and lookups and gestures on the page. A test class derives from QObject and
// TNetworkPageTest and calls StartProgram, UseMarkerTable, Reset and
// EndProgram from initTestCase, init, cleanup and cleanupTestCase.
#include "network/FMX.Windows.DeviceInfo.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/LineAssembler.h"
#include "platform/LottieItem.h"
#include "platform/Memo.h"
#include "platform/OutputLines.h"
#include "platform/RunProcess.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Splash.view.h"
#include "views/Widgets.View.h"

#include "tests/tools/EmitCommand.h"
#include "tests/tools/LottieCoverage.h"
#include "tests/tools/WindowTest.h"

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

inline const char *MemberName(TNetworkType t)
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
inline TCommandTable MarkerTable()
{
    TCommandTable table;
    for (int i = 0; i < NetworkTypeCount; ++i)
        if (TNetwork_Settings::IsDirectCommand(TNetworkType(i)))
            table[TNetworkType(i)] = Emit({"--line", QString::fromLatin1(MemberName(TNetworkType(i)))});
    return table;
}

// The program in this process: the main window and the overlay host.
inline void CreateProgram(TApplication &app)
{
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
    app.CreateForms();
    app.SetMainForm(FormMain);
    FormMain->Show();
}

class TNetworkPageTest
{
protected:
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

    void StartProgram()
    {
        PointConnectivityOffline();
        TFormMain::SetSlideDuration(40);
        app = RecordingApplication(&errors, &messages);
        CreateProgram(*app);
        QVERIFY(QTest::qWaitForWindowExposed(FormMain->Window()));
        // The start-up's offline message (once the first show's check has
        // answered) docks below the pages and moves them while it comes and
        // goes; the tests measure the page at rest.
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 6000);
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Messages()->Count() == 0, 15000);
    }

    // Each test starts from the marker table, and the overlay as the Parts
    // give it, whatever system runs the tests; the Linux catalogue has tests
    // of its own.
    void UseMarkerTable()
    {
        TNetwork_Settings::SetCommandTable(MarkerTable());
        TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Windows);
    }

    // What a test leaves behind goes: the runner, the overlay, both panels,
    // the processing card and the recorded boxes.
    void Reset()
    {
        TElevatedCatalogue::SetSystem(std::nullopt);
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

    void EndProgram()
    {
        TNetwork_Settings::SetCommandTable(std::nullopt);
        app.reset();
    }
};
