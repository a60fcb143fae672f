// The network page's processing card: it follows the runner, its timer, its
// look and the gears beside its label.
#include "tools/NetworkPageTest.h"

class TstProcessingCard : public QObject, public TNetworkPageTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { StartProgram(); }
    void init() { UseMarkerTable(); }
    void cleanup() { Reset(); }
    void cleanupTestCase() { EndProgram(); }

    void processingCardFollowsTheRunner();
    void inertActionStopsTheTimerAtFirstTick();
    void processingCardLook();
    void gearsStayWholeBesideTheLabel_data();
    void gearsStayWholeBesideTheLabel();
};

void TstProcessingCard::processingCardFollowsTheRunner()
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

void TstProcessingCard::inertActionStopsTheTimerAtFirstTick()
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

void TstProcessingCard::processingCardLook()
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

void TstProcessingCard::gearsStayWholeBesideTheLabel_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Every frame of the gears lies in the part of their box that shows (the
// card's bottom is the page's) and keeps off the card's label.
void TstProcessingCard::gearsStayWholeBesideTheLabel()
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

int main(int argc, char **argv)
{
    QApplication toolkit(argc, argv);
    TstProcessingCard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processingcard.moc"
