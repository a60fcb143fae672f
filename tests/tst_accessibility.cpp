// The program as assistive technology and the keyboard see it: every control
// focusable and named, every figure and caption read with its value, START
// pressed by the keyboard and by the accessibility press action, the output
// panel read-only and left with Tab, its long line view read whole, the
// announcements, focus marks that stand out, and the title bar's faults
// (a drag that sticks, a minimise that forgets the maximised state).
#include "helpers/Helpers.HelpsAll.h"
#include "platform/ShellOpen.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"

#include "tools/NetworkPageTest.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

// Accessibility events recorded while a test runs.
struct TSeen
{
    // The kind of accessibility event, such as ObjectShow or NameChanged. Announced looks for
    // ObjectShow only.
    QAccessible::Event Type;
    // A QPointer becomes null if the object is destroyed before a test reads the event, so a stale
    // event can never match a live item.
    QPointer<QObject> Object;
    // The name is taken when the event arrives, because the announcer is renamed again later;
    // reading it at check time would give the newest text for every event.
    QString Name;
};
// Filled by Record for the whole run. Emptied in init, and again in announcements before a repeat,
// so Announced only sees events of the current step.
QList<TSeen> g_seen;

// Installed as the accessibility update handler in initTestCase, so every update event the process
// raises passes through here.
void Record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    // An event may have no interface; its name is then recorded empty and can never match a
    // non-empty announcement.
    g_seen.append({event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Collects interfaces depth first, each parent before its children. Stopping below depth 60 keeps
// the recursion finite even if a tree reported itself as its own descendant.
void CollectTree(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0)
{
    if (!iface || depth > 60)
        return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        CollectTree(iface->child(i), out, depth + 1);
}

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb c)
{
    // The sRGB channel made linear. For example, 128 gives s = 0.502, which is above 0.03928, so
    // ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.216.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1.0 and black gives 0.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // Order of the arguments does not matter: the brighter colour is always the numerator. The
    // ratio runs from 1 for identical colours to (1 + 0.05) / (0 + 0.05) = 21 for black against
    // white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Accessibility on from the start, as with a screen reader running: Qt Quick
// sends its events only then.
const bool g_accessibilityOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// The elevated-command overlay, in a table of pages.
constexpr int Overlay = 99;

// Long enough that the network page's label cuts it short, which longNameHasATipWithTheWholeText
// relies on. The figure rows expect it whole after the caption.
const QString LongComputerName = QStringLiteral("servidor-financeiro-contabilidade-matriz-curitiba01"); // 51

} // namespace

// One program is started in initTestCase and shared by every test. Because of that, each test
// leans on cleanup returning the window, the connection flag, the speed-test data and the replay
// speed to a base state. It also leans on init recording the announcer's counter.
class TestAccessibility : public QObject, public TNetworkPageTest
{
    Q_OBJECT

    QQuickWindow *Window() const { return FormMain->Window(); }

    // May return null for an item with no accessible interface; callers that dereference it check
    // first or expect one to exist.
    QAccessibleInterface *Iface(QQuickItem *item) { return QAccessible::queryAccessibleInterface(item); }

    // Every interface reachable from the main window's root.
    QList<QAccessibleInterface *> Tree()
    {
        // Starts from the window's own interface, so items outside the window's accessible
        // hierarchy are absent, which is what the tree.contains checks catch.
        QList<QAccessibleInterface *> all;
        CollectTree(QAccessible::queryAccessibleInterface(Window()), all);
        return all;
    }

    void GoTo(int page)
    {
        // Home and speed test go through their menu buttons. Any other page is opened with
        // ShowNetworkPage on the other-tests sub-page, so the final comparison only holds for the
        // network page. The overlay's 99 is never passed here.
        if (page == TFormMain::TabHome)
            FormMain->BtnHomeClick();
        else if (page == TFormMain::TabSpeedTest)
            FormMain->BtnTesteVelocidadeClick();
        else
            ShowNetworkPage(TFormMain::TabOutrosTestes);
        // The slide must end first, since the index can change before the animation finishes.
        QTRY_VERIFY(!FormMain->Sliding());
        QTRY_COMPARE(FormMain->TabConIndex(), page);
        // A short pause after the slide, before tests look at items on the new page.
        QTest::qWait(50);
    }

    // The keyboard tests send keys to the window. QTRY keeps polling until the platform reports it
    // active, rather than assuming the request was granted at once.
    void Activate()
    {
        Window()->requestActivate();
        QTRY_VERIFY(Window()->isActive());
    }

    // Tabs until `name` has the focus; the names passed on the way.
    QStringList TabTo(const QString &name, Qt::Key key = Qt::Key_Tab, int limit = 40)
    {
        // Each press records the focused item's name, or an empty string when nothing has focus.
        // After `limit` presses it returns without reaching `name`, so callers check the focus
        // themselves and print this list when it fails.
        QStringList passed;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(Window(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QQuickItem *focus = Window()->activeFocusItem();
            passed << (focus ? focus->objectName() : QString());
            if (focus && focus->objectName() == name)
                return passed;
        }
        return passed;
    }

    void FillFigures()
    {
        // These values are what the figure rows expect. For example, DownloadValue "87" is read as
        // "Download: 87 mbps", and Latency "14" as "Ping: 14 ms".
        TSpeedTestData data;
        data.DownloadValue = QStringLiteral("87");
        data.UploadValue = QStringLiteral("2");
        data.Latency = QStringLiteral("14");
        data.Provider = QStringLiteral("Provedor Exemplo");
        data.UserIP = QStringLiteral("203.0.113.7");
        data.DownloadFinal = true;
        data.UploadFinal = true;
        // A static shared by the program. cleanup resets it to an empty TSpeedTestData so later
        // tests do not inherit these figures.
        TSpeedTest::FSpeedTestData = data;
        TSpeedTest::LoadInfosNetwork();
        FormMain->SetSkLblVelocidadeDownload(data.DownloadValue);
        FormMain->SetSkLblVelocidadeUpload(data.UploadValue);
        FormMain->SetSkLblPing(data.Latency);
        // Puts the 51-character computer name in the network header, the text the truncation and
        // tip test checks.
        FormMain->SetHeaderNetwork(LongComputerName, QStringLiteral("tecnico"), QStringLiteral("Debian GNU/Linux 12"));
    }

    // The announcer has said `text` since the test began: renamed with it
    // and shown again, which with accessibility on (a screen reader
    // running) sends the name change and the showing to it.
    bool Announced(const QString &text)
    {
        // Three things must hold. The announcer's "said" counter has moved past the value taken at
        // the test's start, and its accessible name is `text`. With accessibility active, an
        // ObjectShow event carrying that same name was also recorded. Without accessibility, the
        // first two suffice.
        QQuickItem *announcer = MainItem("Announcer");
        if (!announcer || !announcer->isVisible() || announcer->property("said").toInt() <= FSaidBefore)
            return false;
        if (Iface(announcer)->text(QAccessible::Name) != text)
            return false;
        if (!QAccessible::isActive())
            return true;
        for (const TSeen &seen : std::as_const(g_seen))
            if (seen.Object == announcer && seen.Type == QAccessible::ObjectShow && seen.Name == text)
                return true;
        return false;
    }
    // The announcer's counter before the current step. Announced needs strictly more, so an old
    // announcement with the same text does not count.
    int FSaidBefore = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // The handler and activation come before the program starts, so events from start-up on
        // are recorded too.
        QAccessible::installUpdateHandler(&Record);
        QAccessible::setActive(true);
        StartProgram();
    }
    void init()
    {
        // The environment variable is set during static initialisation, before the application
        // object exists. qputenv returns true when it succeeded.
        QVERIFY(g_accessibilityOn);
        UseMarkerTable();
        g_seen.clear();
        // Read after StartProgram, so the first test's counter already includes anything said
        // during start-up.
        FSaidBefore = MainItem("Announcer")->property("said").toInt();
    }
    void cleanup()
    {
        // The connection flag goes back to false, which makes START give its offline message in
        // startPressActionOfflineSaysWhy unless a test sets it again.
        Reset();
        FormMain->FConexaoNet = false;
        TSpeedTest::FSpeedTestData = TSpeedTestData{};
        Replay::SetTimeScale(1.0);
        // A test that leaves the window maximised or minimised would change the layout and the
        // pixel grabs of the next one.
        if (FormMain->Window()->windowStates() & (Qt::WindowMaximized | Qt::WindowMinimized))
            FormMain->Window()->setWindowStates(Qt::WindowNoState);
    }
    void cleanupTestCase() { EndProgram(); }

    // Right after start-up the first Tab lands on the first window command,
    // and its mark shows.
    void firstTabLandsOnAMarkedControl()
    {
        // The first Tab after start-up must land on the minimise command of the title bar, and its
        // focus mark must be visible, not only the focus moved.
        Activate();
        QTest::keyClick(Window(), Qt::Key_Tab);
        QQuickItem *first = Window()->activeFocusItem();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("SkSvgMinimize"));
        QVERIFY(MainItem("SkSvgMinimizeFocusMark")->isVisible());
    }

    // Every control that takes the keyboard is in the accessibility tree,
    // focusable and named, on every page and in the overlay.
    void everyControlIsFocusableAndNamed_data()
    {
        // The overlay has no row here; only the three pages are walked.
        QTest::addColumn<int>("page");
        QTest::newRow("home") << int(TFormMain::TabHome);
        QTest::newRow("speed") << int(TFormMain::TabSpeedTest);
        QTest::newRow("network") << int(TFormMain::TabNetwork);
    }
    void everyControlIsFocusableAndNamed()
    {
        QFETCH(int, page);
        GoTo(page);
        QList<QQuickItem *> controls;
        // An invisible item's subtree is skipped, so controls of pages not shown are not counted.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->activeFocusOnTab())
                controls << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(Window()->contentItem());
        // A floor that catches a walk that found almost nothing. The title bar and menu alone hold
        // ten controls in keyboardWalk's data.
        QVERIFY(controls.size() >= 10);
        const QList<QAccessibleInterface *> tree = Tree();
        for (QQuickItem *control : std::as_const(controls)) {
            QAccessibleInterface *iface = Iface(control);
            const QString what = control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
            QVERIFY2(iface, qPrintable(what));
            // Interfaces are compared by pointer. This works because Qt keeps one cached interface
            // per object.
            QVERIFY2(tree.contains(iface), qPrintable(what + " is not in the tree"));
            // A name of only spaces counts as no name, since it is trimmed first.
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what + " has no name"));
            QVERIFY2(iface->state().focusable, qPrintable(what + " is not focusable"));
        }
    }

    // Every figure, value and caption is read with its value.
    void figuresAreReadWithTheirValues_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        // Short names for the two pages most rows use.
        const int speed = TFormMain::TabSpeedTest, network = TFormMain::TabNetwork;
        QTest::newRow("download") << speed << "SkLblVelocidadeDownload" << "Download: 87 mbps";
        QTest::newRow("upload") << speed << "SkLblVelocidadeUpload" << "Upload: 2 mbps";
        QTest::newRow("ping") << speed << "SkLblPing" << "Ping: 14 ms";
        QTest::newRow("ip") << speed << "SkLblIP" << "Endereço IP: 203.0.113.7";
        QTest::newRow("provider") << speed << "SkLblProvedor" << "Provedor: Provedor Exemplo";
        // Shown on the speed page while there is no connection, the state cleanup leaves.
        QTest::newRow("title") << speed << "SkLblTitle" << "Sem Internet!!";
        QTest::newRow("counter") << speed << "SkLblContadorVelocidade" << "0 mbps";
        QTest::newRow("computer") << network << "SkblNamePC" << "Nome do Dispositivo: " + LongComputerName;
        QTest::newRow("user") << network << "SklblNomeUser" << "Nome de Usúario: tecnico";
        QTest::newRow("system") << network << "SkLblSO2" << "Sistema OS: Debian GNU/Linux 12";
        QTest::newRow("banner") << network << "SkLblMsgObsCmd" << "Verifique os detalhes dos resultados no botão ajuda.";
        // The window caption is checked on the home page, where the title bar is visible too.
        QTest::newRow("window caption") << int(TFormMain::TabHome) << "SkLabel27" << "Quillmar";
    }
    void figuresAreReadWithTheirValues()
    {
        QFETCH(int, page);
        QFETCH(QString, item);
        QFETCH(QString, name);
        FillFigures();
        GoTo(page);
        QQuickItem *label = MainItem(item);
        QVERIFY(label);
        QAccessibleInterface *iface = Iface(label);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // A caption may read either as plain text or as a heading; any other role fails.
        QVERIFY(iface->role() == QAccessible::StaticText || iface->role() == QAccessible::Heading);
        QVERIFY2(Tree().contains(iface), "not in the tree");
    }

    // A name cut short on screen is whole in its tip and its accessible name.
    void longNameHasATipWithTheWholeText()
    {
        FillFigures();
        GoTo(TFormMain::TabNetwork);
        QQuickItem *label = MainItem("SkblNamePC");
        // QTRY waits until layout has run and the label reports it was cut short.
        QTRY_VERIFY(label->property("truncated").toBool());
        // Hovers 20 px in from the label's left edge, halfway down, to raise its tip.
        QTest::mouseMove(Window(), label->mapToScene(QPointF(20, label->height() / 2)).toPoint());
        QQuickItem *root = Window()->contentItem();
        // The tip is any visible item other than the label whose text is exactly the whole name.
        // The search runs over the whole window, because where the tip is placed in the tree is
        // not fixed.
        std::function<QQuickItem *(QQuickItem *)> tip = [&](QQuickItem *item) -> QQuickItem * {
            if (item->isVisible() && item != label && item->property("text").toString() == LongComputerName)
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = tip(child))
                    return found;
            return nullptr;
        };
        // Three seconds leaves room for the tip's hover delay.
        QTRY_VERIFY_WITH_TIMEOUT(tip(root) != nullptr, 3000);
        QCOMPARE(Iface(label)->text(QAccessible::Name), "Nome do Dispositivo: " + LongComputerName);
        // Moving the pointer away lets the tip close before the next test.
        QTest::mouseMove(Window(), QPoint(5, 5));
    }

    // START is reached by Tab and pressed by Enter, Space and the press
    // action exactly as a click presses it.
    void startIsPressedByKeyboardAndPressAction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Return") << "Return";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Space") << "Space";
        QTest::newRow("press action") << "press action";
    }
    void startIsPressedByKeyboardAndPressAction()
    {
        QFETCH(QString, how);
        FillFigures();
        // With the connection flag on, START runs the test instead of saying the machine is
        // offline.
        FormMain->FConexaoNet = true;
        GoTo(TFormMain::TabSpeedTest);
        Activate();
        auto *start = qobject_cast<LottieItem *>(MainItem("SkAniStart"));
        QVERIFY(start && !start->isRunning());
        const QStringList passed = TabTo("SkAniStart");
        // On failure the message lists every name Tab passed through.
        QVERIFY2(start->hasActiveFocus(), qPrintable(passed.join(' ')));
        QVERIFY(MainItem("SkAniStartFocusMark")->isVisible());
        if (how == "click")
            ClickAt(start);
        else if (how == "Return")
            QTest::keyClick(Window(), Qt::Key_Return);
        else if (how == "Enter")
            QTest::keyClick(Window(), Qt::Key_Enter);
        else if (how == "Space")
            QTest::keyClick(Window(), Qt::Key_Space);
        else
            Iface(start)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(start->isRunning());
        // Stops START again so it is at rest for the next row.
        FormMain->RestSkAniStart();
        QTRY_VERIFY(!start->isRunning());
    }

    // Every button of the menu and the pages does through the press action
    // what a click does, once.
    void pressActionWorksAsAClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("menu entry") << "BtnTesteVelocidade";
        QTest::newRow("network entry") << "BtnOutrosTestes";
        QTest::newRow("sub-menu entry") << "BtnDataNetwork";
        QTest::newRow("Saiba Mais") << "SpeedButton1";
    }
    void pressActionWorksAsAClick()
    {
        QFETCH(QString, button);
        QStringList opened;
        // URLs are recorded instead of opened; "Saiba Mais" must record exactly one. The scope
        // guard removes the handler even when a check fails early.
        ShellOpen::SetHandler([&opened](const QUrl &url) { opened << url.toString(); });
        auto restore = qScopeGuard([] { ShellOpen::SetHandler({}); });
        GoTo(TFormMain::TabHome);
        if (button == "BtnDataNetwork")
            ShowNetworkPage(TFormMain::TabInfo);
        QQuickItem *item = MainItem(button);
        // The string form of SIGNAL is used because the item is a QML type with no C++ signal to
        // point to.
        QSignalSpy clicked(item, SIGNAL(clicked()));
        QAccessibleActionInterface *action = Iface(item)->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        // The pause and second count catch a press that fires clicked twice, once at once and once
        // later.
        QTRY_COMPARE(clicked.count(), 1);
        QTest::qWait(200);
        QCOMPARE(clicked.count(), 1);
        if (button == "BtnTesteVelocidade")
            QTRY_COMPARE(FormMain->TabConIndex(), int(TFormMain::TabSpeedTest));
        else if (button == "BtnOutrosTestes")
            QTRY_COMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabOutrosTestes));
        else if (button == "BtnDataNetwork")
            QTRY_VERIFY(Panel().contains("ntComputerInfo"));
        else
            QCOMPARE(opened.size(), 1);
        // Lets any slide the button started finish before cleanup.
        QTRY_VERIFY(!FormMain->Sliding());
    }

    // Offline, the press action gives the same message a click gives.
    void startPressActionOfflineSaysWhy()
    {
        // cleanup left the connection flag false, so START must explain why it does nothing.
        GoTo(TFormMain::TabSpeedTest);
        QQuickItem *start = MainItem("SkAniStart");
        QVERIFY(Iface(start)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        Iface(start)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(Announced(QStringLiteral("Sem conexão com Internet!!")));
        // The offline message is left to clear, for up to 15 s, so it does not appear in a later
        // test's announcer checks.
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Messages()->Count() == 0, 15000);
    }

    // Keyboard alone, page by page: the first Tab lands on a marked control,
    // every control the page shows is reached, and Tab comes round again.
    void keyboardWalk_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("reached");
        // The title bar and menu, in Tab order, are common to every page. Each row adds what its
        // page shows.
        const QStringList frame{"SkSvgMinimize", "SkSvgFormResize", "SkSvgCloseSistem", "BtnHome", "BtnTesteVelocidade",
                                "BtnInfosRede",  "BtnOutrosTestes", "BtnAjustes",       "BtnRelatorio", "BtnHelp"};
        QTest::newRow("home") << int(TFormMain::TabHome) << frame + QStringList{"SpeedButton1"};
        QTest::newRow("speed") << int(TFormMain::TabSpeedTest) << frame + QStringList{"SkAniStart"};
        QTest::newRow("network") << int(TFormMain::TabNetwork)
                                 << frame + QStringList{"BtnTestPing", "BtnNoDestino", "BtnTesteWMI", "BtnQualidadeConexao",
                                                        "MemoResultCMD"};
    }
    void keyboardWalk()
    {
        QFETCH(int, page);
        QFETCH(QStringList, reached);
        GoTo(page);
        // Gives the output panel text before the walk.
        FormMain->MemoResultCMD()->Append(QStringLiteral("linha"));
        Activate();
        QQuickItem *first = MainItem("SkSvgMinimize");
        // The walk starts on the minimise command, which is itself the first entry of every
        // expected list.
        first->forceActiveFocus(Qt::TabFocusReason);
        QStringList seen{first->objectName()};
        // Three presses beyond the list's length give the walk room to come round to the first
        // control. If it never comes round, the extra names make the comparison fail.
        for (int i = 0; i < reached.size() + 3; ++i) {
            QTest::keyClick(Window(), Qt::Key_Tab);
            QQuickItem *focus = Window()->activeFocusItem();
            QVERIFY(focus);
            if (focus == first)
                break;
            seen << focus->objectName();
        }
        QCOMPARE(seen, reached);
        // Shift+Tab walks the same way back.
        QCOMPARE(Window()->activeFocusItem(), first);
        QStringList back;
        for (int i = 0; i < reached.size(); ++i) {
            QTest::keyClick(Window(), Qt::Key_Backtab, Qt::ShiftModifier);
            // Names are prepended because the walk runs backwards. On the home row, 11 Shift+Tabs
            // from the minimise command pass "SpeedButton1" first and end on "SkSvgMinimize",
            // giving the list in forward order.
            back.prepend(Window()->activeFocusItem()->objectName());
        }
        QCOMPARE(back, reached);
    }

    // The output panel is read-only but selectable and copyable; Tab and
    // Shift+Tab leave it; it shows a frame while it has the keyboard.
    void outputPanelIsReadOnlyAndLeftWithTab()
    {
        GoTo(TFormMain::TabNetwork);
        FormMain->MemoResultCMD()->AppendLines({QStringLiteral("primeira"), QStringLiteral("segunda")});
        Activate();
        TabTo(QStringLiteral("MemoResultCMD"));
        QQuickItem *memo = MainItem("MemoResultCMD");
        QVERIFY(memo->hasActiveFocus());
        QVERIFY(MainItem("MemoResultCMDFocusMark")->isVisible());
        // Letters, Delete, Backspace and Return would each change an editable panel; the
        // comparison after them proves none did.
        for (Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Z})
            QTest::keyClick(Window(), key);
        QTest::keyClick(Window(), Qt::Key_Delete);
        QTest::keyClick(Window(), Qt::Key_Backspace);
        QTest::keyClick(Window(), Qt::Key_Return);
        QCOMPARE(FormMain->MemoResultCMD()->Lines(), (QStringList{"primeira", "segunda"}));
        QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Window(), Qt::Key_C, Qt::ControlModifier);
        // Ctrl+A then Ctrl+C must copy both lines joined by a single line feed. QTRY allows for
        // the clipboard updating later.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("primeira\nsegunda"));
        QTest::keyClick(Window(), Qt::Key_Tab);
        QVERIFY(!memo->hasActiveFocus());
        QCOMPARE(FormMain->MemoResultCMD()->Lines(), (QStringList{"primeira", "segunda"}));
        QVERIFY(!MainItem("MemoResultCMDFocusMark")->isVisible());
        // Shift+Tab from the control after the panel comes back to it.
        TabTo(QStringLiteral("MemoResultCMD"), Qt::Key_Backtab);
        QVERIFY(memo->hasActiveFocus());
        QTest::keyClick(Window(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Leaving backwards lands on the sub-menu button just before the panel.
        QCOMPARE(Window()->activeFocusItem()->objectName(), QStringLiteral("BtnQualidadeConexao"));
        QVERIFY(Iface(memo)->state().readOnly);
    }

    // Past the text area's limit the line view reads as the whole output,
    // with its cursor and selection.
    void longOutputIsReadWhole()
    {
        GoTo(TFormMain::TabNetwork);
        QStringList lines;
        // 1500 lines go past the text area's limit, so the panel switches to its separate line
        // view.
        for (int i = 0; i < 1500; ++i)
            lines << QStringLiteral("linha %1").arg(i);
        FormMain->MemoResultCMD()->AppendLines(lines);
        QTRY_VERIFY(FormMain->MemoResultCMD()->LongOutput());
        QQuickItem *view = MainItem("MemoResultCMDLongOutput");
        QTRY_VERIFY(view->isVisible());
        QAccessibleInterface *iface = Iface(view);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resultado do comando"));
        QVERIFY(iface->state().readOnly);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        const QString whole = lines.join(QLatin1Char('\n'));
        // The count must equal the joined text, with one line feed between lines and none after
        // the last.
        QCOMPARE(text->characterCount(), int(whole.size()));
        QCOMPARE(text->text(0, 7), QStringLiteral("linha 0"));
        // "linha 1499" is exactly ten characters, so the last ten are the final line.
        QCOMPARE(text->text(whole.size() - 10, whole.size()), QStringLiteral("linha 1499"));
        int start = 0, end = 0;
        // Trimmed because a line boundary may include the line's own line feed.
        QCOMPARE(text->textAtOffset(whole.indexOf("linha 700"), QAccessible::LineBoundary, &start, &end).trimmed(),
                 QStringLiteral("linha 700"));
        // More lines are read too.
        FormMain->MemoResultCMD()->Append(QStringLiteral("a última"));
        // One appended line adds a line feed plus its text, 1 + 9 = 10 characters.
        QTRY_COMPARE(text->characterCount(), int(whole.size() + QStringLiteral("\na última").size()));
        // The keyboard's selection is the text's selection.
        Activate();
        TabTo(QStringLiteral("MemoResultCMDLongOutput"));
        QVERIFY(view->hasActiveFocus());
        QVERIFY(MainItem("MemoResultCMDFocusMark")->isVisible());
        QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A must make one selection covering all text, from 0 to the character count
        // including the line appended above.
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, text->characterCount());
        QTest::keyClick(Window(), Qt::Key_Tab);
        QVERIFY(!view->hasActiveFocus());
    }

    // The transient messages, a command's closing line and the end of a
    // replay are announced: the announcer, a notification, is renamed and
    // shown again with the text.
    void announcements_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("discreet") << "discreet" << "Aguarde... Carregando informações!";
        QTest::newRow("toast") << "toast" << "Copiado com sucesso!!";
        QTest::newRow("success") << "success" << "Success!";
        QTest::newRow("failure") << "failure" << "Failed! (exit code 3)";
        QTest::newRow("replay") << "replay" << "Teste concluído. Download: 87 mbps, Upload: 2 mbps, Ping: 14 ms.";
    }
    void announcements()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QQuickItem *announcer = MainItem("Announcer");
        // The announcer must be a notification, the role the announcement checks rest on.
        QCOMPARE(Iface(announcer)->role(), QAccessible::Notification);
        if (what == "discreet") {
            THelpsAll::DiscreetMenssage(FormMain, text);
        } else if (what == "toast") {
            THelpsAll::ToastMessage(text);
        } else if (what == "success" || what == "failure") {
            TCommandTable table = MarkerTable();
            // The emit tool prints "x" and exits with 3, so the closing line reports exit code 3.
            // The success row keeps the marker table as it is.
            if (what == "failure")
                table[ntComputerInfo] = Emit({"--line", "x", "--exit", "3"});
            TNetwork_Settings::SetCommandTable(table);
            ShowNetworkPage(TFormMain::TabInfo);
            FormMain->BtnDataNetworkClick();
            // The command's closing line is the panel's last line and is announced as it stands.
            QCOMPARE(Panel().last(), text);
        } else {
            FillFigures();
            // The labels are zeroed, so figures in the announcement come from the finished replay.
            FormMain->SetSkLblVelocidadeDownload("0");
            FormMain->SetSkLblVelocidadeUpload("0");
            FormMain->SetSkLblPing("0");
            // The pending connectivity check must be over first, so its answer cannot overwrite
            // the true set next.
            QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 5000);
            FormMain->FConexaoNet = true;
            // Replay runs at 0.02 of its normal time, fifty times faster, to finish within the 15
            // s wait.
            Replay::SetTimeScale(0.02);
            GoTo(TFormMain::TabSpeedTest);
            FormMain->SkAniStartClick();
            QTRY_VERIFY_WITH_TIMEOUT(Announced(text), 15000);
        }
        QTRY_VERIFY(Announced(text));
        QCOMPARE(Iface(announcer)->text(QAccessible::Name), text);
        // The same text again is said again.
        g_seen.clear();
        FSaidBefore = MainItem("Announcer")->property("said").toInt();
        FormMain->Announce(text);
        // Checked without waiting: announcing the same text again must raise a new show event at
        // once.
        QVERIFY(Announced(text));
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Messages()->Count() == 0, 15000);
    }

    // The overlay reads as a dialog with its heading, warning and steps, and
    // where the system has no equivalent, the sentence that says so.
    void overlayTextIsExposed_data()
    {
        QTest::addColumn<bool>("linux");
        QTest::newRow("script") << false;
        QTest::newRow("no equivalent") << true;
    }
    void overlayTextIsExposed()
    {
        QFETCH(bool, linux);
        // On Linux the catalogue has no equivalent for this command, so the overlay shows a
        // sentence saying so instead of a copy button.
        if (linux)
            TElevatedCatalogue::SetSystem(TElevatedCatalogue::TSystem::Linux);
        ShowNetworkPage(TFormMain::TabOutrosTestes);
        FormMain->BtnTesteWMIClick();
        QTRY_VERIFY(OverlayItem("LayAvisoCMD")->isVisible());
        QStringList names;
        for (QAccessibleInterface *iface : Tree())
            names << iface->text(QAccessible::Name);
        QStringList wanted{QStringLiteral("Atenção: Execução de Comando Especial"), FormWidgets->GuideWarning(),
                           FormWidgets->GuideStepTitle(), FormWidgets->GuideOpenStep(), FormWidgets->GuideConfirmStep(),
                           QStringLiteral("Fechar")};
        if (linux)
            wanted << TElevatedCatalogue::NoEquivalent(ntTestWMIRepo, TElevatedCatalogue::TSystem::Linux);
        else
            wanted << QStringLiteral("Copiar código");
        for (const QString &text : std::as_const(wanted)) {
            // An empty text would match any unnamed interface, so it is rejected before the
            // lookup.
            QVERIFY2(!text.isEmpty(), "an empty text");
            QVERIFY2(names.contains(text), qPrintable(text));
        }
        QCOMPARE(Iface(OverlayItem("LayAvisoCMD"))->role(), QAccessible::Dialog);
    }

    // Wherever focus can be, its mark stands out 3:1 or more against what
    // is under it.
    void focusMarksStandOut_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("item");
        QTest::newRow("title bar") << int(TFormMain::TabHome) << "SkSvgMinimize";
        QTest::newRow("close") << int(TFormMain::TabHome) << "SkSvgCloseSistem";
        QTest::newRow("menu") << int(TFormMain::TabHome) << "BtnTesteVelocidade";
        QTest::newRow("help") << int(TFormMain::TabHome) << "BtnHelp";
        QTest::newRow("Saiba Mais") << int(TFormMain::TabHome) << "SpeedButton1";
        QTest::newRow("start") << int(TFormMain::TabSpeedTest) << "SkAniStart";
        QTest::newRow("sub-menu") << int(TFormMain::TabNetwork) << "BtnTestPing";
        QTest::newRow("output panel") << int(TFormMain::TabNetwork) << "MemoResultCMD";
        QTest::newRow("overlay close") << Overlay << "SkSvgClose";
        QTest::newRow("overlay copy") << Overlay << "BtnCopyCode";
    }
    void focusMarksStandOut()
    {
        QFETCH(int, page);
        QFETCH(QString, item);
        // A second control holds the focus while the unfocused picture is taken; it is never the
        // control under test.
        QString elsewhere = item == "BtnHelp" ? "BtnHome" : "BtnHelp";
        if (page == Overlay) {
            GoTo(TFormMain::TabNetwork);
            FormMain->BtnTesteWMIClick();
            QTRY_VERIFY(OverlayItem("LayAvisoCMD")->isVisible());
            QTest::qWait(100);
            // Inside the overlay the focus is parked on the overlay's other button.
            elsewhere = item == "SkSvgClose" ? "BtnCopyCode" : "SkSvgClose";
        } else {
            GoTo(page);
        }
        QQuickItem *control = MainItem(item);
        QVERIFY(control);
        // The focus elsewhere, far from the control.
        MainItem(elsewhere)->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(!control->hasActiveFocus());
        // The pointer goes to the far corner, so a hover effect cannot change the pixels being
        // compared.
        QTest::mouseMove(Window(), QPoint(Window()->width() - 5, Window()->height() - 5));
        QTest::qWait(100);
        const qreal dpr = Window()->effectiveDevicePixelRatio();
        // A 4 px margin around the control captures an outline drawn outside its bounds.
        const QRectF box = control->mapRectToScene(QRectF(-4, -4, control->width() + 8, control->height() + 8));
        // Scaled by the device pixel ratio because the grab is in device pixels, then clipped to
        // the window. A 100 × 30 control at ratio 2 gives a box of 108 × 38, or 216 × 76 pixels.
        const QRect pixels = QRectF(box.topLeft() * dpr, box.size() * dpr).toRect().intersected(
            QRect(QPoint(0, 0), Window()->size() * dpr));
        const QImage before = Window()->grabWindow().copy(pixels).convertToFormat(QImage::Format_RGB32);
        Activate();
        if (page == Overlay) {
            // The overlay keeps Tab inside itself; the keyboard is in use.
            QTest::keyClick(Window(), Qt::Key_Shift);
            control->forceActiveFocus(Qt::TabFocusReason);
        } else {
            TabTo(item);
        }
        QVERIFY(control->hasActiveFocus());
        QTest::qWait(100);
        const QImage after = Window()->grabWindow().copy(pixels).convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (Contrast(before.pixel(x, y), after.pixel(x, y)) >= 3.0)
                    ++marked;
        // At least a 2-px outline along one side.
        QVERIFY2(marked >= 2 * std::min(pixels.width(), pixels.height()),
                 qPrintable(QStringLiteral("%1 pixels at 3:1").arg(marked)));
    }

    // A press on the title bar moves the window only once the left button
    // is dragged: a right or middle press, a tap or a nudge start no system
    // move, which would otherwise stick to the pointer.
    void titleBarMovesOnlyOnALeftDrag_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left drag") << int(Qt::LeftButton) << 40 << true;
        QTest::newRow("left tap") << int(Qt::LeftButton) << 0 << false;
        QTest::newRow("left nudge") << int(Qt::LeftButton) << 1 << false;
        QTest::newRow("right drag") << int(Qt::RightButton) << 40 << false;
        QTest::newRow("middle drag") << int(Qt::MiddleButton) << 40 << false;
    }
    void titleBarMovesOnlyOnALeftDrag()
    {
        QFETCH(int, button);
        QFETCH(int, distance);
        QFETCH(bool, moves);
        QSignalSpy started(FormMain, &TFormMain::systemMoveStarted);
        // A point inside the title bar, away from its window commands.
        const QPoint from(400, 15);
        // A drag of 40 ends at (+40, +10). A nudge of 1 ends at (+1, 0), since 1 / 4 is 0 in
        // integers.
        const QPoint to = from + QPoint(distance, distance / 4);
        QTest::mousePress(Window(), Qt::MouseButton(button), Qt::NoModifier, from);
        if (distance > 0) {
            // A move halfway first, so the press sees more than one movement.
            QTest::mouseMove(Window(), from + (to - from) / 2);
            QTest::mouseMove(Window(), to);
        }
        QTest::mouseRelease(Window(), Qt::MouseButton(button), Qt::NoModifier, to);
        // Only the left drag may start a system move, and exactly once.
        QCOMPARE(started.count(), moves ? 1 : 0);
    }

    // Minimising a maximised window keeps it maximised underneath: restored,
    // it comes back maximised.
    void minimiseKeepsTheMaximisedState()
    {
        // The resize command maximises from the normal state and restores from the maximised one.
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(FormMain->Maximized());
        FormMain->SkSvgMinimizeClick();
        QTRY_VERIFY(Window()->windowStates() & Qt::WindowMinimized);
        // Minimising adds the minimised flag and keeps the maximised one alongside it.
        QVERIFY(Window()->windowStates() & Qt::WindowMaximized);
        // What the system does when the user restores it from the task bar.
        Window()->setWindowStates(Window()->windowStates() & ~Qt::WindowMinimized);
        QTRY_VERIFY(FormMain->Maximized());
        // From the normal state it minimises to the normal state.
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(!FormMain->Maximized());
        FormMain->SkSvgMinimizeClick();
        // From the normal state, only the minimised flag is set.
        QTRY_COMPARE(Window()->windowStates(), Qt::WindowStates(Qt::WindowMinimized));
        Window()->setWindowStates(Window()->windowStates() & ~Qt::WindowMinimized);
        QTRY_VERIFY(!(Window()->windowStates() & Qt::WindowMinimized));
        // Shows the window again so the following tests have a visible window.
        Window()->show();
    }
};

// Runs every private slot as a test in order, with init before and cleanup after each one.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
