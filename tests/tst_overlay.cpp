// The elevated-command overlay over the main window: the script it shows,
// showing and hiding, the pointer, its place, its texts and the keyboard.
#include "tools/NetworkPageTest.h"

Q_DECLARE_METATYPE(TElevatedCatalogue::TSystem)

class TstOverlay : public QObject, public TNetworkPageTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { StartProgram(); }
    void init() { UseMarkerTable(); }
    void cleanup() { Reset(); }
    void cleanupTestCase() { EndProgram(); }

    void netbiosScriptAlwaysWhole_data();
    void netbiosScriptAlwaysWhole();
    void overlayShowsAndHides();
    void overlayTakesThePointer();
    void overlayCardStaysCentred();
    void overlayTexts_data();
    void overlayTexts();
    void overlayWithoutEquivalent();
    void overlayFromTheKeyboard();
};

// Each row lists steps run before the NetBIOS button. A step of 0 or more is cast to TNetworkType
// and run through GetDataCMD. The step -1 clicks the overlay's close icon. For example, "after
// Windows Update, closed" runs ntRestoreWindowsUpdate and then closes the overlay.
void TstOverlay::netbiosScriptAlwaysWhole_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::newRow("right after start") << QList<int>{};
    QTest::newRow("after the WMI test") << QList<int>{int(ntTestWMIRepo)};
    // This row runs ntResetNetbios once before the button opens the same script again, so a second
    // showing must not add lines to the first.
    QTest::newRow("twice in a row") << QList<int>{int(ntResetNetbios)};
    QTest::newRow("after Windows Update, closed") << QList<int>{int(ntRestoreWindowsUpdate), -1};
}

void TstOverlay::netbiosScriptAlwaysWhole()
{
    QFETCH(QList<int>, before);
    // Steps run in the order listed, so in the last row the Windows Update command finishes before
    // the overlay is closed.
    for (int step : before) {
        if (step < 0)
            FormWidgets->SkSvgCloseClick();
        else
            TNetwork_Settings::GetDataCMD(TNetworkType(step), FormMain->MemoResultCMD());
    }
    FormMain->BtnRedefinirNetBiosClick();
    // Whatever ran before, the panel holds exactly these three lines in this order, with nothing
    // kept from an earlier script.
    QCOMPARE(Script(), (QStringList{"nbtstat -RR", "ipconfig /renew", "netsh winsock reset"}));
    QVERIFY(FormWidgets->AvisoCMDShown());
}

void TstOverlay::overlayShowsAndHides()
{
    ShowNetworkPage(TFormMain::TabAjustes);
    FormMain->BtnRepararWMIClick();
    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
    QQuickItem *content = MainItem(QStringLiteral("RectBackground"));
    // While shown, the overlay item is moved into the main window's RectBackground, so it draws
    // inside the main window and not in its own.
    QCOMPARE(overlay->parentItem(), content);
    QVERIFY(overlay->isVisible());
    // It covers the window below the title bar, which stays free.
    const QRectF area = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    QCOMPARE(area, content->mapRectToScene(QRectF(0, 0, content->width(), content->height())));
    // The overlay's top in the scene equals the status bar's height, so the title bar stays
    // uncovered and usable.
    QCOMPARE(area.top(), MainItem(QStringLiteral("RectStatusBar"))->height());

    // The user may edit the script; closing keeps it.
    QQuickItem *memoCode = OverlayItem(QStringLiteral("MemoCode"));
    QCOMPARE(memoCode->property("readOnly").toBool(), false);
    // invokeMethod calls the QML editor's insert(position, text) at position 0, as typing would.
    // It returns false if the item has no such method, which fails the test.
    QVERIFY(QMetaObject::invokeMethod(memoCode, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("rem "))));
    // The edit made in the QML item is read back through FormWidgets' MemoCode, which shows that
    // both refer to the same text.
    const QString edited = FormWidgets->MemoCode()->Text();
    QVERIFY(edited.startsWith(QLatin1String("rem sc config winmgmt")));

    ClickAt(OverlayItem(QStringLiteral("SkSvgClose")));
    QVERIFY(!FormWidgets->AvisoCMDShown());
    // Once closed, the overlay goes back to LaySlotAvisoCMD inside the FormWidgets window. That
    // window stays hidden, so the overlay is only seen while it sits in the main window.
    QCOMPARE(overlay->parentItem(), OverlayItem(QStringLiteral("LaySlotAvisoCMD")));
    QCOMPARE(overlay->window(), FormWidgets->Window());
    QVERIFY(!FormWidgets->Window()->isVisible());
    // Closing does not reset the panel, so the user's "rem " edit is still there.
    QCOMPARE(FormWidgets->MemoCode()->Text(), edited);

    // The same button again shows its script once.
    FormMain->BtnRepararWMIClick();
    // Opening the overlay again replaces the edited text with the catalogue's WMI repair script,
    // with no duplicated lines, and lends the overlay to RectBackground once more.
    QCOMPARE(Script(), TNetwork_Settings::ElevatedScript(ntRepairWMIRepo));
    QCOMPARE(overlay->parentItem(), content);
}

void TstOverlay::overlayTakesThePointer()
{
    ShowNetworkPage(TFormMain::TabInfo);
    FormMain->BtnResetarRedeClick();
    QVERIFY(FormWidgets->AvisoCMDShown());
    // The guarded pointer records the current runner. The check after the clicks shows that no new
    // process object replaced it.
    const QPointer<TRunProcess> runner = TNetwork_Settings::FProcess;
    // A marker line in the panel: if a click under the backdrop ran a command, more lines would
    // follow it.
    FormMain->MemoResultCMD()->Append(QStringLiteral("untouched"));

    // A network button and a side-menu entry under the backdrop.
    ClickAt(MainItem(QStringLiteral("BtnDataNetwork")));
    ClickAt(MainItem(QStringLiteral("BtnHome")));
    // The wait lets any events queued by the two clicks be handled before the panel and the page
    // are checked.
    QTest::qWait(200);
    QCOMPARE(Panel(), QStringList{"untouched"});
    QCOMPARE(TNetwork_Settings::FProcess.data(), runner.data());
    // The side-menu click did not move the main window away from TabNetwork.
    QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabNetwork));

    // The title bar's controls still work.
    const QRectF statusBar = MainItem(QStringLiteral("RectStatusBar"))->mapRectToScene(QRectF(0, 0, 10, 10));
    // Some item must be hit at that point in the main window, so the title bar area remains
    // reachable while the overlay is shown.
    QVERIFY(FormMain->Window()->contentItem()->childAt(statusBar.center().x(), statusBar.center().y()));
    ClickAt(MainItem(QStringLiteral("SkSvgFormResize")));
    // Maximising may finish after the click returns, so the state is polled until the timeout.
    QTRY_VERIFY(FormMain->Maximized());
    ClickAt(MainItem(QStringLiteral("SkSvgFormResize")));
    QTRY_VERIFY(!FormMain->Maximized());
}

void TstOverlay::overlayCardStaysCentred()
{
    FormMain->BtnValidarWindowsClick();
    QQuickItem *overlay = OverlayItem(QStringLiteral("LayAvisoCMD"));
    QQuickItem *card = OverlayItem(QStringLiteral("RectCountainerAviso"));
    const QSize original = FormMain->Window()->size();
    // The window's own size comes last, so the window ends the test as it began.
    for (const QSize size : {QSize(1300, 900), QSize(800, 640), original}) {
        FormMain->Window()->resize(size);
        QTRY_COMPARE(FormMain->Window()->size(), size);
        // The overlay's height follows the window's height less 33. For example, a 1300 by 900
        // window gives 867, and an 800 by 640 window gives 607.
        QTRY_COMPARE(overlay->height(), qreal(size.height() - 33));
        // The card keeps 652 by 561 at every window size; only its position changes.
        QCOMPARE(QSizeF(card->width(), card->height()), QSizeF(652, 561));
        // (326, 280.5) is half of 652 by 561, that is the card's own centre. For a 607-tall
        // overlay it must land at y 303.5, which puts the card's top at 23.
        const QPointF cardCentre = card->mapToItem(overlay, QPointF(326, 280.5));
        QCOMPARE(cardCentre, QPointF(overlay->width() / 2, overlay->height() / 2));
    }
}

void TstOverlay::overlayTexts_data()
{
    // Windows shows the Parts' texts; Linux speaks of a terminal with sudo.
    QTest::addColumn<TElevatedCatalogue::TSystem>("system");
    QTest::addColumn<QStringList>("texts"); // SkLabel49, SkLabel1, SkLabel2, SkLabel3
    QTest::addColumn<QString>("panelName");
    QTest::newRow("Windows")
        << TElevatedCatalogue::TSystem::Windows
        << QStringList{QStringLiteral("Este procedimento requer permissões especiais e deve ser realizado diretamente no "
                                      "Prompt de Comando (CMD) com privilégios de administrador. Por favor, siga as "
                                      "instruções abaixo para garantir a execução correta:"),
                       QStringLiteral("1. Abra o Prompt de Comando como Administrador:"),
                       QStringLiteral("•  Clique com o botão direito no botão Iniciar do Windows e selecione "
                                      "\"Prompt de Comando (Admin)\" ou \"Windows PowerShell (Admin)\"."),
                       QStringLiteral("• Se solicitado pelo Controle de Conta de Usuário (UAC), clique em \"Sim\" "
                                      "para permitir que o Prompt de Comando execute com privilégios administrativos.")}
        << QStringLiteral("Script para o Prompt de Comando");
    QTest::newRow("Linux")
        << TElevatedCatalogue::TSystem::Linux
        << QStringList{QStringLiteral("Este procedimento requer permissões especiais e deve ser realizado diretamente em "
                                      "um terminal, com sudo (privilégios de administrador). Por favor, siga as "
                                      "instruções abaixo para garantir a execução correta:"),
                       QStringLiteral("1. Abra um terminal como administrador:"),
                       QStringLiteral("•  Abra o \"Terminal\" pelo menu de aplicativos (ou com Ctrl+Alt+T) e cole os "
                                      "comandos abaixo; cada um começa com \"sudo\"."),
                       QStringLiteral("• Quando o sudo pedir, digite a sua senha de usuário (ela não aparece na tela) "
                                      "e tecle Enter para executar com privilégios administrativos.")}
        << QStringLiteral("Comandos para o terminal");
}

void TstOverlay::overlayTexts()
{
    QFETCH(TElevatedCatalogue::TSystem, system);
    QFETCH(QStringList, texts);
    QFETCH(QString, panelName);
    // The system is set before the button opens the overlay, so every text and the script are
    // chosen for that system.
    TElevatedCatalogue::SetSystem(system);
    FormMain->BtnResetarRedeClick();
    // Reads the text property of the named overlay item, so each check below is one string
    // comparison.
    auto text = [this](const char *name) {
        return OverlayItem(QString::fromLatin1(name))->property("text").toString();
    };
    // The heading is split across two labels. Only their joined text is fixed, not where the split
    // falls.
    QCOMPARE(text("SkLblMsgObsCmdLead") + text("SkLblMsgObsCmdTitle"),
             QStringLiteral("Atenção: Execução de Comando Especial"));
    QCOMPARE((QStringList{text("SkLabel49"), text("SkLabel1"), text("SkLabel2"), text("SkLabel3")}), texts);
    // The code panel's accessible name differs per system, as given in the data row.
    QCOMPARE(AccessibleName(OverlayItem(QStringLiteral("MemoCode"))), panelName);
    QCOMPARE(text("SkLabel4"), QStringLiteral("Copiar código"));
    // While the overlay is lent to the main window, the FormWidgets window keeps its title and its
    // 939 by 709 size.
    QCOMPARE(FormWidgets->Window()->title(), QStringLiteral("FormWidgets"));
    QCOMPARE(FormWidgets->Window()->size(), QSize(939, 709));
    // The system's own script, with its copy button.
    QCOMPARE(Script(), TElevatedCatalogue::Script(ntResetNetworkComponents, system));
    QVERIFY(OverlayItem(QStringLiteral("BtnCopyCode"))->isVisible());
    QVERIFY(OverlayItem(QStringLiteral("MemoCode"))->isVisible());
    QVERIFY(!OverlayItem(QStringLiteral("SkLblSemEquivalente"))->isVisible());
    // Commands are drawn as typed: "--system" keeps its two hyphens.
    const QFont codeFont = OverlayItem(QStringLiteral("MemoCode"))->property("font").value<QFont>();
    // The strategy is tested bitwise because the font may carry other strategy flags as well.
    QVERIFY(codeFont.styleStrategy() & QFont::PreferNoShaping);
    // Each label keeps to its box: two lines at most for a bullet.
    for (const char *name : {"SkLabel2", "SkLabel3"})
        QVERIFY2(OverlayItem(QString::fromLatin1(name))->property("lineCount").toInt() <= 2, name);
    // The lead paragraph may wrap to three lines, one more than the bullets.
    QVERIFY(OverlayItem(QStringLiteral("SkLabel49"))->property("lineCount").toInt() <= 3);
}

// On Linux the WMI repository has no equivalent: one sentence stands in the
// script's place, nothing is offered for copying, and the overlay still
// opens and closes as always.
void TstOverlay::overlayWithoutEquivalent()
{
    // Linux is chosen before the page is shown and before the button is pressed, so the overlay is
    // built for a system with no WMI equivalent.
    TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Linux);
    ShowNetworkPage(TFormMain::TabAjustes);
    QWindow *window = FormMain->Window();
    QQuickItem *opener = MainItem(QStringLiteral("BtnTesteWMI"));
    // Focusing with TabFocusReason and then pressing Return opens the overlay the way a keyboard
    // user would.
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(FormWidgets->AvisoCMDShown());
    QQuickItem *sentence = OverlayItem(QStringLiteral("SkLblSemEquivalente"));
    // The sentence's visibility may update after the overlay opens, so it is polled.
    QTRY_VERIFY(sentence->isVisible());
    QCOMPARE(sentence->property("text").toString(),
             TElevatedCatalogue::NoEquivalent(ntTestWMIRepo, TElevatedCatalogue::TSystem::Linux));
    // With no equivalent, the panel is empty rather than holding an empty command.
    QCOMPARE(Script(), QStringList());
    // Nothing to paste, and the steps do not ask for it.
    const auto stepsText = [this] {
        QString all;
        for (const char *name : {"SkLabel49", "SkLabel1", "SkLabel2", "SkLabel3"})
            all += OverlayItem(QString::fromLatin1(name))->property("text").toString() + QLatin1Char('\n');
        return all;
    };
    // On failure, the message prints every step text for inspection.
    QVERIFY2(!stepsText().contains(QStringLiteral("cole os comandos")), qPrintable(stepsText()));
    QVERIFY2(!stepsText().contains(QStringLiteral("sudo")), qPrintable(stepsText()));
    QVERIFY(!OverlayItem(QStringLiteral("BtnCopyCode"))->isVisible());
    QVERIFY(!OverlayItem(QStringLiteral("MemoCode"))->isVisible());
    // The keyboard lands on the close icon and stays in the overlay.
    QQuickItem *close = OverlayItem(QStringLiteral("SkSvgClose"));
    // With the copy button and the panel hidden, the close icon is the only control left to take
    // focus.
    QTRY_VERIFY(close->hasActiveFocus());
    // Tab from the close icon finds nothing else in the overlay, so focus stays on the icon
    // instead of moving to the page below.
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(close->hasActiveFocus());

    // A script of its own brings the panel and the copy button back.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!FormWidgets->AvisoCMDShown());
    // BtnRedefinirNetBiosClick opens a script that has a Linux form, so the same overlay must
    // switch back from the sentence to the panel.
    FormMain->BtnRedefinirNetBiosClick();
    QCOMPARE(Script(), TElevatedCatalogue::Script(ntResetNetbios, TElevatedCatalogue::TSystem::Linux));
    QVERIFY(stepsText().contains(QStringLiteral("cole os comandos")));
    // The sentence is the same item fetched earlier, now hidden because a script is shown.
    QVERIFY(!sentence->isVisible());
    QVERIFY(OverlayItem(QStringLiteral("BtnCopyCode"))->isVisible());
    // Once a script is shown, the copy button receives the keyboard again, as on a first opening.
    QTRY_VERIFY(OverlayItem(QStringLiteral("BtnCopyCode"))->hasActiveFocus());
    // `errors` must stay empty for the whole test, including the no-equivalent path.
    QVERIFY(errors.isEmpty());
}

void TstOverlay::overlayFromTheKeyboard()
{
    ShowNetworkPage(TFormMain::TabAjustes);
    QWindow *window = FormMain->Window();
    QQuickItem *opener = MainItem(QStringLiteral("BtnRepararWMI"));
    QQuickItem *copy = OverlayItem(QStringLiteral("BtnCopyCode"));
    QQuickItem *close = OverlayItem(QStringLiteral("SkSvgClose"));
    QQuickItem *memoCode = OverlayItem(QStringLiteral("MemoCode"));
    // Both icons must report a button role and a name, so screen readers announce them as buttons.
    QCOMPARE(AccessibleRole(copy), QAccessible::Button);
    QCOMPARE(AccessibleName(copy), QStringLiteral("Copiar código"));
    QCOMPARE(AccessibleRole(close), QAccessible::Button);
    QCOMPARE(AccessibleName(close), QStringLiteral("Fechar"));
    // The code panel only needs some accessible name here; overlayTexts checks its wording per
    // system.
    QVERIFY(!AccessibleName(memoCode).isEmpty());

    // Opened from the keyboard, the overlay takes the keyboard: the copy
    // button first, and Tab goes round the overlay's controls only.
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(FormWidgets->AvisoCMDShown());
    QTRY_VERIFY(copy->hasActiveFocus());
    // Three Tabs starting from the copy button must visit the panel, then close, then wrap back to
    // copy. This proves the cycle holds exactly these three controls.
    QList<QQuickItem *> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        visited << qobject_cast<QQuickWindow *>(window)->activeFocusItem();
    }
    QCOMPARE(visited, (QList<QQuickItem *>{memoCode, close, copy}));
    // Backtab from the copy button goes backwards to close, completing the cycle in the other
    // direction.
    QTest::keyClick(window, Qt::Key_Backtab);
    QVERIFY(close->hasActiveFocus());

    // Enter on the copy button copies the script as shown.
    QGuiApplication::clipboard()->clear();
    copy->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    // The clipboard must hold the shown script's lines joined with the current system's line
    // break. It is polled because the copy may land later.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 Script().join(TElevatedCatalogue::LineBreak(TElevatedCatalogue::System())));
    // Copying leaves the overlay open.
    QVERIFY(FormWidgets->AvisoCMDShown());

    // Escape closes it and the keyboard is back on the button that opened it.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!FormWidgets->AvisoCMDShown());
    // Closing gives focus back to the button that opened the overlay.
    QTRY_VERIFY(opener->hasActiveFocus());

    // Space and Enter on the close icon close it as well.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Enter}) {
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(FormWidgets->AvisoCMDShown());
        QTRY_VERIFY(copy->hasActiveFocus());
        // Shift with Backtab moves from the copy button to the close icon, so the loop's key acts
        // on the icon.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(close->hasActiveFocus());
        QTest::keyClick(window, key);
        QVERIFY(!FormWidgets->AvisoCMDShown());
        QTRY_VERIFY(opener->hasActiveFocus());
    }
    QVERIFY(errors.isEmpty());
}

int main(int argc, char **argv)
{
    // QApplication starts the widgets toolkit for the program under test.
    // QTEST_SET_MAIN_SOURCE_PATH lets QtTest find files relative to this source.
    QApplication toolkit(argc, argv);
    TstOverlay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overlay.moc"
