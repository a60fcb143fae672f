// The network page's output panel: plain text, the runner's lines exactly,
// long output through the line view (selection, copy, bounds) and its look.
// Commands come from a harmless table that runs the `emit` helper.
#include "tools/NetworkPageTest.h"
#include "tools/Patience.h"

class TstOutputPanel : public QObject, public TNetworkPageTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { StartProgram(); }
    void init() { UseMarkerTable(); }
    void cleanup() { Reset(); }
    void cleanupTestCase() { EndProgram(); }

    void outputIsPlainText();
    void breaksInsideAnOutputLine_data();
    void breaksInsideAnOutputLine();
    void outputLinesModelFollowsThePanel();
    void longOutputShownThroughTheLineView();
    void longOutputSelectsAndCopies();
    void longOutputKeepsItsBounds();
    void longLinesArriveInPieces();
    void manyScriptsReachThePanelWhole_data();
    void manyScriptsReachThePanelWhole();
    void outputPanelShowsThePageGround();
};

void TstOutputPanel::outputIsPlainText()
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

void TstOutputPanel::breaksInsideAnOutputLine_data()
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
void TstOutputPanel::breaksInsideAnOutputLine()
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

void TstOutputPanel::outputLinesModelFollowsThePanel()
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

void TstOutputPanel::longOutputShownThroughTheLineView()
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
void TstOutputPanel::longOutputSelectsAndCopies()
{
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit({"--flood", "3000"})}});
    FormMain->BtnDataNetworkClick();
    QQuickItem *lineView = MainItem(QStringLiteral("MemoResultCMDLongOutput"));
    // On a slow machine the last lines may still be on their way.
    QTRY_COMPARE_WITH_TIMEOUT(Panel().size(), 3001, Patience(5000));
    QTRY_VERIFY(lineView->isVisible());
    const QStringList lines = Panel();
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
void TstOutputPanel::longOutputKeepsItsBounds()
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
void TstOutputPanel::longLinesArriveInPieces()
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

void TstOutputPanel::manyScriptsReachThePanelWhole_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("numbered"); // lines numbered from 1; 0: not numbered
    QTest::addColumn<bool>("longOutput");
    QTest::newRow("twelve scripts, in the text") << QStringList{"--scripts", "300"} << 300 << false;
    QTest::newRow("twelve scripts, in the list") << QStringList{"--scripts", "3000"} << 3000 << true;
    QTest::newRow("random bytes") << QStringList{"--random", "300000"} << 0 << true;
}

// Lines in scripts the panel has not laid out before wait for their fonts
// a moment, but the panel counts them at once, and they reach the text or
// the list whole and in order.
void TstOutputPanel::manyScriptsReachThePanelWhole()
{
    QFETCH(QStringList, command);
    QFETCH(int, numbered);
    QFETCH(bool, longOutput);
    ShowNetworkPage(TFormMain::TabInfo);
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, Emit(command)}});
    FormMain->BtnDataNetworkClick();
    const QStringList lines = Panel();
    QCOMPARE(lines.last(), QStringLiteral("Success!"));
    if (numbered) {
        QCOMPARE(lines.size(), numbered + 1);
        for (int i = 0; i < numbered; ++i)
            QCOMPARE(lines[i].left(8).toInt(), i + 1);
    }
    TMemo *panel = FormMain->MemoResultCMD();
    QCOMPARE(panel->LongOutput(), longOutput);
    if (longOutput) {
        QTRY_COMPARE(qsizetype(panel->LongLines().size()), lines.size());
        QCOMPARE(QStringList(panel->LongLines().begin(), panel->LongLines().end()), lines);
        QTRY_COMPARE(MainItem(QStringLiteral("MemoResultCMDLongOutput"))->property("count").toInt(), lines.size());
    } else {
        QQuickItem *memo = MainItem(QStringLiteral("MemoResultCMD"));
        QTRY_COMPARE(memo->property("text").toString(), lines.join(QLatin1Char('\n')));
    }
    QCOMPARE(Panel(), lines);
}

void TstOutputPanel::outputPanelShowsThePageGround()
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
    TstOutputPanel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outputpanel.moc"
