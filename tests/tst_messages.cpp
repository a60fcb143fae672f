// Transient messages: the discreet bar and the toast, their easing, their
// lifetimes alone and overlapping, what they leave behind, the room the
// discreet bar takes from the window's content, and the toast's layer.
#include "helpers/Helpers.HelpsAll.h"
#include "helpers/Messages.h"
#include "platform/Application.h"
#include "platform/FloatAnimation.h"
#include "views/Main.View.h"

#include "tools/LoopbackHttpServer.h"

#include "tools/WindowTest.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Penner's easeInOutElastic(t, b, c, d) with its own defaults: period
// d * 0.45 and amplitude c (the whole change).
double PennerInOutElastic(double t, double b, double c, double d)
{
    if (t <= 0)
        return b;
    t /= d / 2;
    if (t >= 2)
        return b + c;
    const double p = d * (0.3 * 1.5);
    const double a = c;
    const double s = p / (2 * M_PI) * std::asin(c / a);
    if (t < 1) {
        t -= 1;
        return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * M_PI) / p)) + b;
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * M_PI) / p) * 0.5 + c + b;
}

// The value of an auto-reversing message animation `elapsed` seconds in:
// the curve forwards over d, then the same curve backwards over d.
double Expected(double elapsed, double from, double to, double d)
{
    const double t = elapsed <= d ? elapsed : 2 * d - elapsed;
    return PennerInOutElastic(std::clamp(t, 0.0, d), from, to - from, d);
}

QList<QQuickItem *> ChildrenNamed(QQuickItem *parent, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : parent->childItems())
        if (child->objectName() == name)
            found << child;
    return found;
}

// A message's root item with the time it was built and the time it went.
struct TTracked
{
    QPointer<QQuickItem> Root;
    QPointer<QQuickItem> Bar;
    qint64 Born = -1;
    qint64 Gone = -1;
    qint64 Lifetime() const { return Gone - Born; }
};

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<TApplication> FApp;
    QElapsedTimer FClock;
    QList<std::shared_ptr<TTracked>> FTracked;

    QQuickWindow *Window() const { return FormMain->Window(); }
    QQuickItem *Content() const { return Window()->contentItem(); }
    QQuickItem *Dock() const { return Item("BottomDock"); }
    QQuickItem *Item(const char *name) const { return FindItem(FormMain, name); }

    void Track(const std::shared_ptr<TTracked> &tracked)
    {
        tracked->Born = FClock.elapsed();
        QObject::connect(tracked->Root, &QObject::destroyed, [this, weak = std::weak_ptr<TTracked>(tracked)] {
            if (auto t = weak.lock())
                t->Gone = FClock.elapsed();
        });
        FTracked << tracked;
    }

    std::shared_ptr<TTracked> Toast(const QString &text)
    {
        const QList<QQuickItem *> before = ChildrenNamed(Content(), "LayoutToast");
        THelpsAll::ToastMessage(text);
        auto tracked = std::make_shared<TTracked>();
        for (QQuickItem *layer : ChildrenNamed(Content(), "LayoutToast"))
            if (!before.contains(layer))
                tracked->Root = layer;
        if (!tracked->Root)
            return tracked;
        tracked->Bar = tracked->Root->findChild<QQuickItem *>("FundoToast");
        Track(tracked);
        return tracked;
    }

    std::shared_ptr<TTracked> Discreet(const QString &text)
    {
        const QList<QQuickItem *> before = Dock()->childItems();
        THelpsAll::DiscreetMenssage(FormMain, text);
        auto tracked = std::make_shared<TTracked>();
        for (QQuickItem *bar : Dock()->childItems())
            if (!before.contains(bar))
                tracked->Root = tracked->Bar = bar;
        if (!tracked->Root)
            return tracked;
        Track(tracked);
        return tracked;
    }

    // Room left to the window's docked content above the bottom dock.
    qreal ContentBottom() const
    {
        Dock()->ensurePolished(); // as laid out for the next frame
        QQuickItem *background = Item("RectBackground");
        return background->mapToItem(Content(), QPointF(0, background->height())).y();
    }

    bool NothingLeftBehind() const
    {
        return ChildrenNamed(Content(), "LayoutToast").isEmpty() && Dock()->childItems().isEmpty() &&
               Window()->findChildren<QQuickItem *>("FundoToast").isEmpty() &&
               Window()->findChildren<TFloatAnimation *>().isEmpty() && FormMain->Messages()->Count() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Online at first show: the window itself shows no message.
        FServer = std::make_unique<TLoopbackHttpServer>([](const TLoopbackRequest &, QTcpSocket *socket) {
            TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        });
        qputenv("QUILLMAR_CONNECTIVITY_URL", FServer->Url("/generate_204"));
    }

    void init()
    {
        FApp = std::make_unique<TApplication>();
        FApp->CreateForm(FormMain);
        FApp->CreateForms();
        FormMain->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
        QVERIFY(Dock());
        QVERIFY(NothingLeftBehind());
        FTracked.clear();
        FClock.start();
    }

    void cleanup()
    {
        FTracked.clear();
        FApp.reset();
    }

    void cleanupTestCase() { FServer.reset(); }

    // ---- the curve -------------------------------------------------------

    void easingIsPennersElasticInOut_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("duration");
        QTest::newRow("discreet height") << 0.0 << 75.0 << 3.5;
        QTest::newRow("toast position") << 0.0 << 150.0 << 2.0;
        QTest::newRow("toast opacity") << 0.0 << 1.0 << 1.85;
    }
    void easingIsPennersElasticInOut()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, duration);
        const QEasingCurve curve = TFloatAnimation::CurveOf(TFloatAnimation::ElasticInOut);
        bool overshootHigh = false, overshootLow = false;
        // Forwards over one duration and backwards over the next.
        for (int i = 0; i <= 40; ++i) {
            const double elapsed = 2 * duration * i / 40.0;
            const double actual = TFloatAnimation::ValueAt(float(from), float(to), curve, elapsed, duration, true);
            const double expected = Expected(elapsed, from, to, duration);
            QVERIFY2(std::abs(actual - expected) <= 1e-4 * std::max(1.0, std::abs(to - from)),
                     qPrintable(QStringLiteral("at %1 s: %2, Penner %3").arg(elapsed).arg(actual).arg(expected)));
            overshootHigh |= actual > to;
            overshootLow |= actual < from;
        }
        // The curve swings past both ends before it settles.
        QVERIFY(overshootHigh);
        QVERIFY(overshootLow);
        QCOMPARE(TFloatAnimation::ValueAt(float(from), float(to), curve, 0, duration, true), float(from));
        QCOMPARE(TFloatAnimation::ValueAt(float(from), float(to), curve, duration, duration, true), float(to));
        QCOMPARE(TFloatAnimation::ValueAt(float(from), float(to), curve, 2 * duration, duration, true), float(from));
    }

    // A running discreet bar follows the curve frame by frame, and the
    // toast's bar starts at its start values at once.
    void liveValuesFollowTheCurve()
    {
        QElapsedTimer since;
        QList<QPair<qint64, qreal>> samples;
        since.start();
        auto bar = Discreet(QStringLiteral("Sem conexão com Internet!!"));
        // The animation started somewhere inside that call.
        const qint64 startedBy = since.elapsed();
        QVERIFY(bar->Root);
        QCOMPARE(bar->Bar->property("barHeight").toReal(), 0.0);
        QCOMPARE(bar->Bar->height(), 0.0);
        QObject::connect(bar->Bar, &QQuickItem::heightChanged,
                         [&] { samples << qMakePair(since.elapsed(), bar->Bar->property("barHeight").toReal()); });
        QTest::qWait(2500);
        QVERIFY(samples.size() > 20);
        for (const auto &[ms, value] : std::as_const(samples)) {
            // Each value is seen as it is set: the animation's own time was
            // between `ms - startedBy` and `ms`, give or take a moment the
            // thread may have been held up between the two clock readings.
            double lo = 1e9, hi = -1e9;
            for (qint64 t = std::max<qint64>(0, ms - startedBy - 40); t <= ms + 2; ++t) {
                const double e = Expected(t / 1000.0, 0, 75, 3.5);
                lo = std::min(lo, e);
                hi = std::max(hi, e);
            }
            QVERIFY2(value >= lo - 0.05 && value <= hi + 0.05,
                     qPrintable(QStringLiteral("%1 at %2 ms, curve %3..%4").arg(value).arg(ms).arg(lo).arg(hi)));
        }

        auto toast = Toast(QStringLiteral("Copiado com sucesso!!"));
        QVERIFY(toast->Bar);
        QCOMPARE(toast->Bar->y(), 0.0);
        QCOMPARE(toast->Bar->opacity(), 0.0);

        // Every animation of both kinds runs the messages' curve, auto-reversing.
        auto animations = bar->Bar->findChildren<TFloatAnimation *>();
        animations += toast->Bar->findChildren<TFloatAnimation *>();
        QCOMPARE(animations.size(), 3);
        for (TFloatAnimation *a : std::as_const(animations)) {
            QCOMPARE(a->Easing(), TFloatAnimation::CurveOf(TFloatAnimation::ElasticInOut));
            QVERIFY(a->AutoReverse());
        }
    }

    // ---- one message alone ----------------------------------------------

    void toastAlone()
    {
        auto toast = Toast(QStringLiteral("Copiado com sucesso!!"));
        QVERIFY(toast->Root);
        QQuickItem *layer = toast->Root;
        QQuickItem *bar = toast->Bar;
        // In the main window before its animations start, over everything.
        QCOMPARE(layer->parentItem(), Content());
        QCOMPARE(bar->window(), Window());
        const auto animations = bar->findChildren<TFloatAnimation *>();
        QCOMPARE(animations.size(), 2);
        for (TFloatAnimation *a : animations)
            QVERIFY(a->Running());
        for (QQuickItem *sibling : Content()->childItems())
            if (sibling != layer)
                QVERIFY2(sibling->z() < layer->z(), qPrintable(sibling->objectName()));
        QCOMPARE(layer->size(), QSizeF(Window()->size()));
        QVERIFY(layer->acceptedMouseButtons() == Qt::NoButton);

        // The bar: inside margins 20 left and right, 47 high, green, rounded.
        QCOMPARE(bar->x(), 20.0);
        QCOMPARE(bar->width(), Window()->width() - 40.0);
        QCOMPARE(bar->height(), 47.0);
        QCOMPARE(bar->property("color").value<QColor>(), QColor(0x1C, 0xD1, 0x8D));
        QCOMPARE(bar->property("radius").toReal(), 10.0);
        auto *shadow = bar->findChild<QQuickItem *>("iShadow");
        QVERIFY(shadow);
        QCOMPARE(shadow->property("cornerRadius").toReal(), 10.0);
        auto *label = bar->findChild<QQuickItem *>("MensagemToast");
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Copiado com sucesso!!"));
        QCOMPARE(label->property("color").value<QColor>(), QColor(Qt::white));
        const QFont font = label->property("font").value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Poppins"));
        QCOMPARE(font.pixelSize(), 16);
        QCOMPARE(font.weight(), QFont::Medium);
        QCOMPARE(label->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
        QCOMPARE(label->size(), bar->size());

        // Fully faded in at 1.85 s, at the lowest point at 2 s, and gone
        // after its own 3.7 s.
        QTRY_VERIFY_WITH_TIMEOUT(FClock.elapsed() >= 1900, 5000);
        QVERIFY(layer->isVisible() && bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!toast->Root, 6000);
        QVERIFY2(toast->Lifetime() >= 3650, qPrintable(QString::number(toast->Lifetime())));
        QVERIFY(NothingLeftBehind());
    }

    void discreetMessageAloneTakesRoomAtTheBottom()
    {
        const qreal windowHeight = Window()->height();
        QCOMPARE(ContentBottom(), windowHeight);
        auto message = Discreet(QStringLiteral("Aguarde... Carregando informações!"));
        QVERIFY(message->Root);
        QQuickItem *bar = message->Bar;
        // The outermost bottom band, full width, painted above the content.
        QCOMPARE(bar->parentItem(), Dock());
        QCOMPARE(bar->width(), qreal(Window()->width()));
        QVERIFY(Dock()->z() > Item("RectBackground")->z());
        QCOMPARE(bar->property("color").value<QColor>(), QColor(0x35, 0x35, 0x35));
        QCOMPARE(bar->property("radius").toReal(), 0.0);
        auto *label = bar->findChild<QQuickItem *>("MensagemToast");
        QVERIFY(label);
        QCOMPARE(label->property("color").value<QColor>(), QColor(0xFB, 0xFB, 0xFB));
        const QFont font = label->property("font").value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("SF Pro Text"));
        QCOMPARE(font.pixelSize(), 16);
        QCOMPARE(font.weight(), QFont::Light);
        QCOMPARE(label->x(), 15.0);
        QCOMPARE(label->y(), 10.0);
        QCOMPARE(label->width(), bar->width() - 30);
        QCOMPARE(label->property("verticalAlignment").toInt(), int(Qt::AlignTop));

        // While it grows, the window's content gives way to it: sampled as
        // laid out for the next frame.
        qreal tallest = 0;
        bool squeezed = true;
        QString firstMismatch;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!message->Root)
                return;
            Dock()->ensurePolished();
            tallest = std::max(tallest, bar->height());
            const qreal barTop = bar->mapToItem(Content(), QPointF(0, 0)).y();
            const bool ok = qFuzzyCompare(barTop + bar->height() + 1, windowHeight + 1) &&
                            qFuzzyCompare(ContentBottom() + 1, barTop + 1) && bar->height() >= 0;
            if (!ok && squeezed)
                firstMismatch =
                    QStringLiteral("bar %1+%2, content bottom %3").arg(barTop).arg(bar->height()).arg(ContentBottom());
            squeezed = squeezed && ok;
        });
        sampler.start(25);
        QTRY_VERIFY_WITH_TIMEOUT(FClock.elapsed() >= 3500, 6000);
        QVERIFY2(squeezed, qPrintable(firstMismatch));
        QVERIFY2(tallest > 75, qPrintable(QString::number(tallest))); // the elastic overshoot
        QTRY_VERIFY_WITH_TIMEOUT(!message->Root, 6000);
        QVERIFY2(message->Lifetime() >= 6950, qPrintable(QString::number(message->Lifetime())));
        QVERIFY2(squeezed, qPrintable(firstMismatch));
        QCOMPARE(ContentBottom(), windowHeight);
        QVERIFY(NothingLeftBehind());
    }

    void textStaysPlainAndOnOneLine()
    {
        const QString longText = QStringLiteral("<b>Sem</b> conexão ") + QString(300, QLatin1Char('x'));
        auto message = Discreet(longText);
        auto toast = Toast(longText);
        for (QQuickItem *bar : {message->Bar.data(), toast->Bar.data()}) {
            auto *label = bar->findChild<QQuickItem *>("MensagemToast");
            QVERIFY(label);
            QCOMPARE(label->property("text").toString(), longText);
            QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
            QCOMPARE(label->property("lineCount").toInt(), 1);
            QVERIFY(label->property("truncated").toBool());
            QCOMPARE(label->property("elide").toInt(), int(Qt::ElideRight));
        }
        // An empty text is shown as it is: a bar without words.
        auto empty = Discreet(QString());
        QVERIFY(empty->Root);
    }

    // ---- overlapping messages (each keeps its own time) -----------------

    void overlappingMessages_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("toast, then toast") << "toast"
                                           << "toast" << 1000;
        QTest::newRow("discreet, then discreet") << "discreet"
                                                 << "discreet" << 1500;
        QTest::newRow("toast, then discreet") << "toast"
                                              << "discreet" << 1000;
        QTest::newRow("discreet, then toast ending after it") << "discreet"
                                                              << "toast" << 4500;
        QTest::newRow("discreet, then toast ending before it") << "discreet"
                                                               << "toast" << 1000;
    }
    void overlappingMessages()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, delayMs);
        const auto show = [this](const QString &kind, const QString &text) {
            return kind == QLatin1String("toast") ? Toast(text) : Discreet(text);
        };
        const auto lifetime = [](const QString &kind) { return kind == QLatin1String("toast") ? 3700 : 7000; };

        auto older = show(first, QStringLiteral("primeira"));
        QVERIFY(older->Root);
        QTest::qWait(delayMs);
        auto newer = show(second, QStringLiteral("segunda"));
        QVERIFY(newer->Root);
        QVERIFY(older->Root != newer->Root);
        // Both on screen at once.
        QVERIFY(older->Root && older->Bar->isVisible());
        QVERIFY(newer->Bar->isVisible());
        if (first == second && first == QLatin1String("toast"))
            QVERIFY(newer->Root->z() >= older->Root->z()); // the newer layer in front
        if (first == second && first == QLatin1String("discreet")) {
            // The newer bar is the outermost bottom band.
            QCOMPARE(Dock()->childItems().last(), newer->Root.data());
        }

        // Each ends after its own full time, whatever the other does.
        QTRY_VERIFY_WITH_TIMEOUT(!older->Root && !newer->Root, 12000);
        QVERIFY2(older->Lifetime() >= lifetime(first) - 50, qPrintable(QString::number(older->Lifetime())));
        QVERIFY2(newer->Lifetime() >= lifetime(second) - 50, qPrintable(QString::number(newer->Lifetime())));
        QVERIFY(NothingLeftBehind());
        QCOMPARE(ContentBottom(), qreal(Window()->height()));
    }

    // The finish step releases the message only after the finishing
    // animation's notification has returned, and only that message.
    void finishStepDefersTheRelease()
    {
        auto first = Toast(QStringLiteral("um"));
        auto second = Toast(QStringLiteral("dois"));
        const auto animations = first->Bar->findChildren<TFloatAnimation *>();
        QCOMPARE(animations.size(), 2);
        QSignalSpy gone(FormMain->Messages(), &TMessageHost::messageGone);
        // The opacity animation's finish notification is the finish step.
        Q_EMIT animations.last()->finished();
        // Hidden at once, its other animation stopped, still in memory.
        QVERIFY(first->Root);
        QVERIFY(!first->Bar->isVisible());
        for (TFloatAnimation *a : animations)
            QVERIFY(!a->Running());
        // The program is told it has gone, once.
        QCOMPARE(gone.size(), 1);
        QCOMPARE(FormMain->Messages()->Count(), 1);
        // Released at the next turn of the loop; the other toast untouched.
        QTRY_VERIFY(!first->Root);
        QVERIFY(second->Root && second->Bar->isVisible());
        QCOMPARE(gone.size(), 1);
    }

    // ---- the toast lets clicks through ----------------------------------

    void toastLetsClicksThrough()
    {
        auto toast = Toast(QStringLiteral("Copiado com sucesso!!"));
        QVERIFY(toast->Root);
        QQuickItem *button = Item("BtnTesteVelocidade");
        QVERIFY(button);
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // The layer covers that point, in front of the menu.
        QVERIFY(toast->Root->contains(toast->Root->mapFromScene(centre)));
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(FormMain->TabConIndex(), int(TFormMain::TabSpeedTest));
        QVERIFY(toast->Root);
    }

    // ---- nothing survives the window ------------------------------------

    void messagesGoWithTheirWindow()
    {
        auto toast = Toast(QStringLiteral("a"));
        auto message = Discreet(QStringLiteral("b"));
        QTest::qWait(300);
        FApp.reset();
        QVERIFY(!toast->Root);
        QVERIFY(!message->Root);
        // No animation outlives them to tick on freed controls.
        QTest::qWait(200);
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
