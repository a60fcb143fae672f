// The look's building blocks: the Lottie player, the SVG icon item, the
// bundled fonts, the style tokens and the committed asset files.
#include "platform/Fonts.h"
#include "platform/LottieItem.h"
#include "platform/Pictures.h"
#include "platform/SvgIcon.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QtEndian>
#include <QtTest>

// Checks the program's visual assets through the API of its Lottie player item, SVG icon item,
// picture image provider, font loader and QML style object, and through the raw files in the
// resource and source asset folders. initTestCase must run first: it registers the QML module's
// types, creates the one engine every QML-based test shares, installs the picture provider and
// loads the bundled fonts. Tests that need a real window build one from QML text with Show and
// read its pixels back with Grab. The others render frames or icons straight to images and measure
// them with the coverage, painted-area and colour-tolerance helpers.
extern void qml_register_types_Quillmar();

namespace {

// Resource path prefix for file-style readers such as QFile, QImageReader and QSvgRenderer;
// AssetUrl builds the qrc URL of the same folder for APIs and QML that take URLs.
const QString kAssets = QStringLiteral(":/qt/qml/Quillmar/assets/");

QUrl AssetUrl(const QString &relative)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmar/assets/") + relative);
}

// Builds a filesystem path two folders above the fixtures directory given by the build macro, so
// the ICO test reads the file from disk rather than through a ':' resource path.
QString SourceAssetsDir()
{
    return QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/../../assets");
}

// Smallest rectangle holding every pixel with some coverage.
QRect CoverageBox(const QImage &image, int minAlpha = 1)
{
    // Converting first makes qAlpha meaningful for any input format. Pixels with alpha below
    // minAlpha count as empty, so a threshold of 128 ignores faint anti-aliased edges. A fully
    // transparent image yields an empty QRect, which the tests read as nothing drawn.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) >= minAlpha)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Smallest rectangle holding every pixel that differs from the background.
QRect PaintedBox(const QImage &image, QRgb background)
{
    // Only the low 24 bits are compared, so alpha plays no part. An image that is all background
    // gives an empty rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    // Compares each colour channel separately and ignores alpha. With tolerance 10, red 100
    // against 108 passes, but any one channel that is 11 off fails the whole match.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// The engine is created in initTestCase and shared by every Show scene and by the style component,
// so the types and picture provider registered there reach all of them.
class TestAssets : public QObject {
    Q_OBJECT

    QQmlEngine *engine = nullptr;

    // A shown window holding one item made from QML text.
    struct Scene {
        // Owns the window, which is destroyed when the Scene leaves scope at the end of a test.
        std::unique_ptr<QQuickView> view;
        // The root object the view holds; it is null if the QML text failed to build.
        QQuickItem *root = nullptr;
    };

    // Compiles the QML text under a qrc URL, hands the created object to the view, sizes the view
    // and waits until it is exposed. Errors only produce warnings, so a broken snippet shows up
    // later as a null root or a failed findChild.
    Scene Show(const QByteArray &qml, const QSize &size)
    {
        Scene scene;
        scene.view = std::make_unique<QQuickView>(engine, nullptr);
        // The root follows the window size, so anchors.fill: parent in the snippets covers the
        // whole view.
        scene.view->setResizeMode(QQuickView::SizeRootObjectToView);
        // White is the background the Lottie comparisons composite onto, and the one PaintedBox
        // subtracts in the fitted-player test.
        scene.view->setColor(Qt::white);
        QQmlComponent component(engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tst_assets/Scene.qml")));
        if (!component.isReady())
            qWarning().noquote() << component.errorString();
        // setContent receives both the component and the object it just created; create() returns
        // null when the component is not ready.
        scene.view->setContent(QUrl(), &component, component.create());
        scene.root = scene.view->rootObject();
        scene.view->resize(size);
        scene.view->show();
        if (!QTest::qWaitForWindowExposed(scene.view.get()))
            qWarning("window not exposed");
        return scene;
    }

    static QImage Grab(QQuickView &view)
    {
        // Let a pending frame reach the window first.
        QTest::qWait(50);
        // Converting to RGB32 drops alpha, so grabbed pixels compare directly with images filled
        // white and with plain QRgb values.
        return view.grabWindow().convertToFormat(QImage::Format_RGB32);
    }

    // A player that is never put in a window. It is used to render frames directly and to read
    // file metadata, and it does not tick (see playerWithoutWindowDoesNotTick).
    static std::unique_ptr<LottieItem> Player(const QString &file)
    {
        auto item = std::make_unique<LottieItem>();
        item->setSource(AssetUrl(QStringLiteral("lottie/") + file));
        return item;
    }

private slots:
    // Runs once before all tests. Types are registered before any QML text imports the module, and
    // fonts are loaded before the font and style tests query QFontInfo.
    void initTestCase()
    {
        qml_register_types_Quillmar();
        // Parented to the test object, so it is deleted along with it.
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(QLatin1String(TPictureProvider::Id), TPictureProvider::ProgramPictures());
        LoadBundledFonts();
    }

    // ---- Lottie files and player ---------------------------------------

    void lottieFilesHaveTheirCanvasLengthAndRate_data()
    {
        // Each row pairs a Lottie file with the format version in its JSON 'v' field, its canvas
        // size, its frame count and its frame rate.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("rate");
        QTest::newRow("splash strip") << "progress_strip.json" << "5.4.2" << QSize(960, 18) << 60 << 29.97;
        QTest::newRow("particle ring") << "particle_ring.json" << "5.4.1" << QSize(500, 500) << 147 << 29.97;
        QTest::newRow("start button") << "start_button.json" << "5.4.2" << QSize(1080, 1080) << 75 << 25.0;
        QTest::newRow("pulse mark") << "pulse_mark.json" << "5.7.1" << QSize(108, 108) << 110 << 30.0;
        QTest::newRow("gears") << "gears.json" << "5.4.2" << QSize(500, 500) << 100 << 50.0;
        QTest::newRow("exclamation") << "exclamation.json" << "5.4.4" << QSize(1080, 1080) << 22 << 23.98;
    }

    void lottieFilesHaveTheirCanvasLengthAndRate()
    {
        QFETCH(QString, file);
        QFETCH(QString, version);
        QFETCH(QSize, canvas);
        QFETCH(int, frames);
        QFETCH(double, rate);

        QFile json(kAssets + QStringLiteral("lottie/") + file);
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
        // The version is read straight from the file, independently of the player.
        QCOMPARE(root.value(QStringLiteral("v")).toString(), version);

        auto player = Player(file);
        QVERIFY(player->isValid());
        QCOMPARE(player->sourceSize(), canvas);
        QCOMPARE(player->frameCount(), frames);
        // Rates such as 29.97 are not exact in binary, so a 1e-3 tolerance is used instead of
        // QCOMPARE.
        QVERIFY(qAbs(player->frameRate() - rate) < 1e-3);
        // The implicit width is the canvas width. Below, canvases wider than 500 render at a
        // quarter size, so a 1080 × 1080 file is drawn at 270 × 270, and the 22-frame file is
        // sampled at frames 0, 11 and 21.
        QCOMPARE(player->implicitWidth(), qreal(canvas.width()));

        // Something is drawn at the first, middle and last frame.
        for (int frame : {0, frames / 2, frames - 1})
            QVERIFY2(!CoverageBox(player->renderFrame(frame, canvas / (canvas.width() > 500 ? 4 : 1))).isEmpty(),
                     qPrintable(QStringLiteral("frame %1 is empty").arg(frame)));
    }

    // Progress 0.03 of the 75 frames is the resting pose. Rendered at 540 × 540, half the canvas,
    // its vertical centre is at y = 270.
    void startButtonRestsOnABlueButtonWithItsLabel()
    {
        auto player = Player(QStringLiteral("start_button.json"));
        // FrameAt maps 0.03 of 75 frames to frame 2 (see frameAtProgress).
        const int resting = LottieItem::FrameAt(0.03, player->frameCount());
        const QImage image = player->renderFrame(resting, QSize(540, 540)).convertToFormat(QImage::Format_ARGB32);
        // A wide button across the middle...
        const QRect box = CoverageBox(image, 128);
        // With alpha threshold 128 the soft edges are ignored; a box wider than twice its height
        // reads as a wide button rather than a circle.
        QVERIFY(box.width() > 2 * box.height());
        QVERIFY(qAbs(box.center().y() - 270) < 20);
        // ...filled blue, with white strokes (the word) inside it.
        int blue = 0, white = 0;
        // Samples only the row through the box centre. Blue must cover more than half of it, and
        // more than ten pixels must be white.
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb px = image.pixel(x, box.center().y());
            blue += Near(px, qRgb(0x07, 0x68, 0xC3), 10);
            white += Near(px, qRgb(0xFF, 0xFF, 0xFF), 10);
        }
        QVERIFY(blue > box.width() / 2);
        QVERIFY(white > 10);
        // Later on the button has become a ring with an empty middle.
        const QImage ring = player->renderFrame(player->frameCount() - 1, QSize(540, 540));
        // On the last frame, the canvas centre at 270,270 must be fully transparent.
        QCOMPARE(qAlpha(ring.pixel(270, 270)), 0);
    }

    // The rows expect progress times frame count, held within 0..frames−1. For example, 0.03 × 75
    // = 2.25 gives 2, 0.5 × 100 gives 50, and 1.0 × 22 = 22 is held at 21. The values −0.5 and 3.0
    // clamp to the first and last frame.
    void frameAtProgress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("frame");
        QTest::newRow("start") << 0.0 << 75 << 0;
        QTest::newRow("resting start button") << 0.03 << 75 << 2;
        QTest::newRow("middle") << 0.5 << 100 << 50;
        QTest::newRow("end shows the last frame") << 1.0 << 22 << 21;
        QTest::newRow("below range") << -0.5 << 60 << 0;
        QTest::newRow("above range") << 3.0 << 60 << 59;
    }

    void frameAtProgress()
    {
        QFETCH(double, progress);
        QFETCH(int, frames);
        QFETCH(int, frame);
        // FrameAt is static, so no item or file is involved.
        QCOMPARE(LottieItem::FrameAt(progress, frames), frame);
    }

    // A stopped player set to a progress must show exactly the frame FrameAt picks. The check
    // composites renderFrame onto white and compares the result with the grabbed window.
    void progressShowsThatFrame()
    {
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { LottieItem { objectName: 'ani'; anchors.fill: parent; fillMode: LottieItem.Stretch;"
                           " running: false; progress: 0.37;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/gears.json' } }",
                           QSize(200, 200));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(ani);
        // gears.json has 100 frames, so progress 0.37 is frame 37.
        QCOMPARE(ani->currentFrame(), 37);
        // Grabs are in device pixels, so the expected image is built at 200 × dpr per side.
        const qreal dpr = scene.view->effectiveDevicePixelRatio();
        const QSize pixels(qRound(200 * dpr), qRound(200 * dpr));

        for (qreal progress : {0.37, 0.8}) {
            ani->setProgress(progress);
            const QImage shown = Grab(*scene.view);
            QImage expected(pixels, QImage::Format_RGB32);
            expected.fill(Qt::white);
            // Stretch draws the frame over the whole view, so a frame rendered at the window's
            // pixel size belongs at 0,0.
            QPainter(&expected).drawImage(0, 0, ani->renderFrame(LottieItem::FrameAt(progress, 100), pixels));
            int differing = 0;
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    differing += !Near(shown.pixel(x, y), expected.pixel(x, y), 12);
            // Fewer than one pixel in 200 may differ by more than 12 per channel; at dpr 1 that is
            // 40000 / 200 = 200 pixels.
            QVERIFY2(differing < pixels.width() * pixels.height() / 200,
                     qPrintable(QStringLiteral("%1 pixels differ at %2").arg(differing).arg(progress)));
        }
        // The two frames are different pictures, so the comparison means something.
        QVERIFY(ani->renderFrame(37, pixels) != ani->renderFrame(80, pixels));
    }

    // The file has 22 frames at 23.98 per second, about 0.92 s, which the waits below are measured
    // against.
    void oneShotFinishesOnceOnItsLastFrame()
    {
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { LottieItem { objectName: 'ani'; anchors.fill: parent; loop: false; progress: 0.03;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/exclamation.json' } }",
                           QSize(120, 120));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(ani);
        // A progress set in QML without running leaves the item stopped at that pose.
        QVERIFY(!ani->isRunning());
        QSignalSpy finished(ani, &LottieItem::finished);
        QSignalSpy running(ani, &LottieItem::runningChanged);

        ani->Start();
        QVERIFY(ani->isRunning());
        QVERIFY(ani->progress() < 0.1);  // from the beginning, not from the resting point
        // finished must fire once within five seconds, leaving the player stopped at progress 1.0
        // on the last frame.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QVERIFY(!ani->isRunning());
        QCOMPARE(ani->progress(), 1.0);
        QCOMPARE(ani->currentFrame(), ani->frameCount() - 1);
        QTest::qWait(1200);  // longer than the animation
        QCOMPARE(finished.count(), 1);
        // runningChanged fired once when playback started and once when it stopped.
        QCOMPARE(running.count(), 2);

        // Starting again plays again and finishes once more.
        ani->Start();
        // Start after finishing rewinds and plays again, so finished fires a second time.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    }

    // With loop on, progress must wrap back to the start at least twice while finished never
    // fires.
    void loopingNeverFinishesAndWrapsAround()
    {
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { LottieItem { objectName: 'ani'; anchors.fill: parent; running: true;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/exclamation.json' } }",
                           QSize(120, 120));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(ani);
        QVERIFY(ani->isRunning());
        QSignalSpy finished(ani, &LottieItem::finished);
        int wraps = 0;
        int last = ani->currentFrame();
        // Counts a wrap each time a progress change lands on an earlier frame than the previous
        // one. last starts at the frame seen before the handler is connected.
        connect(ani, &LottieItem::progressChanged, this, [&] {
            if (ani->currentFrame() < last)
                ++wraps;
            last = ani->currentFrame();
        });
        // Two loops of about 0.92 s each fit easily in six seconds.
        QTRY_VERIFY_WITH_TIMEOUT(wraps >= 2, 6000);
        QCOMPARE(finished.count(), 0);
        QVERIFY(ani->isRunning());
    }

    void playsAtTheFilesOwnRate()
    {
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { LottieItem { objectName: 'ani'; anchors.fill: parent; loop: false;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/start_button.json' } }",
                           QSize(120, 120));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(ani);
        // 75 frames at 25 per second give the 3.0 s duration.
        QCOMPARE(ani->duration(), 3.0);
        // One timer started before Start and one after it bracket the call, so the played time
        // must fall between them, with 1 ms of slack for rounding.
        QElapsedTimer before;
        before.start();
        ani->Start();
        QElapsedTimer after;
        after.start();
        QTest::qWait(600);
        const qint64 most = before.elapsed();
        // Progress times duration, in milliseconds, is the time the player has counted as played.
        const qreal played = ani->progress() * ani->duration() * 1000;
        const qint64 least = after.elapsed();
        // Playback time is wall time since the start, neither faster nor slower.
        QVERIFY2(played >= least - 1 && played <= most + 1,
                 qPrintable(QStringLiteral("played %1 ms in %2..%3 ms").arg(played).arg(least).arg(most)));
    }

    // Separates running (wants to play) from ticking (advancing now). Hiding the parent, hiding
    // the window or stopping must each stop ticking, while only Stop clears running.
    void hiddenPlayerNeitherTicksNorAdvances()
    {
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { Item { objectName: 'page'; anchors.fill: parent;"
                           " LottieItem { objectName: 'ani'; anchors.fill: parent; running: true;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/gears.json' } } }",
                           QSize(120, 120));
        auto *page = scene.root->findChild<QQuickItem *>(QStringLiteral("page"));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(page && ani);
        // Waits until playback has visibly advanced before hiding anything.
        QTRY_VERIFY(ani->currentFrame() > 5);
        QVERIFY(ani->isTicking());

        // Hidden through its parent page.
        page->setVisible(false);
        QVERIFY(!ani->isTicking());
        // The player is still running, so it resumes by itself once it is shown again.
        QVERIFY(ani->isRunning());
        const qreal held = ani->progress();
        QSignalSpy moved(ani, &LottieItem::progressChanged);
        QTest::qWait(400);
        QCOMPARE(ani->progress(), held);
        QCOMPARE(moved.count(), 0);

        // Shown again, it carries on from where it was.
        page->setVisible(true);
        QVERIFY(ani->isTicking());
        // Progress must stay within 0.05 of the held value. For this 100-frame, 50-per-second file
        // that is 100 ms, so the time spent hidden was not counted.
        QVERIFY(qAbs(ani->progress() - held) < 0.05);
        QTRY_VERIFY(moved.count() > 0);

        // Its window hidden.
        scene.view->hide();
        // Hiding the window stops ticking just as hiding an ancestor item does.
        QVERIFY(!ani->isTicking());
        const qreal heldToo = ani->progress();
        QTest::qWait(300);
        QCOMPARE(ani->progress(), heldToo);
        scene.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.view.get()));
        QVERIFY(ani->isTicking());

        // Stopped: the frame stays.
        ani->Stop();
        QVERIFY(!ani->isTicking());
        const int frame = ani->currentFrame();
        QTest::qWait(200);
        // After Stop the frame must not change even while the window stays shown.
        QCOMPARE(ani->currentFrame(), frame);
    }

    // A player that never had a window stays at progress 0 after Start: it counts as running but
    // has nothing driving its ticks.
    void playerWithoutWindowDoesNotTick()
    {
        auto player = Player(QStringLiteral("gears.json"));
        player->Start();
        QVERIFY(player->isRunning());
        QVERIFY(!player->isTicking());
        QTest::qWait(200);
        QCOMPARE(player->progress(), 0.0);
    }

    // Fit scales the canvas by the smaller side ratio and centres it. A 1080 square in 441 × 250
    // scales to 250 and leaves (441 − 250) / 2 = 95.5 on the left. A 108 square in 13 × 16 scales
    // to 13 and leaves (16 − 13) / 2 = 1.5 at the top. Stretch takes the whole item.
    void fitKeepsProportionsStretchFills_data()
    {
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("start button fitted") << QSizeF(1080, 1080) << QSizeF(441, 250) << int(LottieItem::Fit)
                                             << QRectF(95.5, 0, 250, 250);
        QTest::newRow("particle ring fitted") << QSizeF(500, 500) << QSizeF(881, 356) << int(LottieItem::Fit)
                                              << QRectF(262.5, 0, 356, 356);
        QTest::newRow("banner mark fitted") << QSizeF(108, 108) << QSizeF(13, 16) << int(LottieItem::Fit)
                                            << QRectF(0, 1.5, 13, 13);
        QTest::newRow("splash strip stretched") << QSizeF(960, 18) << QSizeF(655, 6) << int(LottieItem::Stretch)
                                                << QRectF(0, 0, 655, 6);
        QTest::newRow("gears stretched") << QSizeF(500, 500) << QSizeF(167, 170) << int(LottieItem::Stretch)
                                         << QRectF(0, 0, 167, 170);
    }

    void fitKeepsProportionsStretchFills()
    {
        QFETCH(QSizeF, source);
        QFETCH(QSizeF, item);
        QFETCH(int, mode);
        QFETCH(QRectF, rect);
        // ContentRect is static and takes the enum, so the int column is cast back to FillMode.
        QCOMPARE(LottieItem::ContentRect(source, item, LottieItem::FillMode(mode)), rect);
    }

    // The 960 × 18 strip fitted into 192 × 60 scales by 0.2 to 192 × 3.6 and is centred at y = (60
    // − 3.6) / 2 = 28.2. The grab is in device pixels, hence the dpr factors.
    void fittedPlayerDrawsOnlyInsideItsContent()
    {
        // The splash strip: fitted it is a thin band, stretched it fills the item.
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Item { LottieItem { objectName: 'ani'; width: 192; height: 60; progress: 0.5;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/lottie/progress_strip.json' } }",
                           QSize(200, 100));
        auto *ani = scene.root->findChild<LottieItem *>(QStringLiteral("ani"));
        QVERIFY(ani);
        const qreal dpr = scene.view->effectiveDevicePixelRatio();
        QRect box = PaintedBox(Grab(*scene.view), qRgb(255, 255, 255));
        // Comparing box with its intersection with the band makes this a containment check: the
        // painted area must not reach outside the scaled band, though it may be smaller than the
        // band.
        QCOMPARE(box, QRectF(0, 0 + (60 - 3.6) / 2 * dpr, 192 * dpr, 3.6 * dpr).toAlignedRect() & box);
        // Rounding the band outward may add at most about one pixel.
        QVERIFY(box.height() <= qCeil(4 * dpr) + 1);

        ani->setFillMode(LottieItem::Stretch);
        box = PaintedBox(Grab(*scene.view), qRgb(255, 255, 255));
        // Stretched, the painted bounding box must be exactly the 192 × 60 item in device pixels.
        QCOMPARE(box, QRect(0, 0, qRound(192 * dpr), qRound(60 * dpr)));
    }

    // ---- SVG icons --------------------------------------------------------

    void iconsHaveTheirDeclaredSize_data()
    {
        // Each row gives an icon file, the size its SVG declares and a colour the file itself
        // paints, which is checked when no override colour is set.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("own");
        QTest::newRow("ring") << "ring.svg" << QSize(15, 15) << QColor(0x345CE8);
        QTest::newRow("small ring") << "ring-small.svg" << QSize(15, 15) << QColor(Qt::white);
        QTest::newRow("help") << "help.svg" << QSize(24, 24) << QColor(0x345CE8);
        QTest::newRow("chevron") << "chevron-right.svg" << QSize(12, 12) << QColor(0x033E9F);
        QTest::newRow("minimise") << "minimize.svg" << QSize(14, 2) << QColor(0xC3C3C3);
        QTest::newRow("maximise") << "maximize.svg" << QSize(18, 18) << QColor(0xC3C3C3);
        QTest::newRow("close") << "close.svg" << QSize(18, 18) << QColor(0xC3C3C3);
        QTest::newRow("overlay close") << "close-large.svg" << QSize(26, 26) << QColor(0x585858);
        QTest::newRow("download") << "cloud-download.svg" << QSize(24, 24) << QColor(0x0768C3);
        QTest::newRow("upload") << "cloud-upload.svg" << QSize(24, 24) << QColor(0x0768C3);
        QTest::newRow("ping") << "ping-bars.svg" << QSize(24, 24) << QColor(0x0768C3);
        QTest::newRow("ip") << "ip-network.svg" << QSize(24, 24) << QColor(0x011E8F);
        QTest::newRow("provider") << "globe.svg" << QSize(24, 24) << QColor(0x011E8F);
        QTest::newRow("system") << "laptop.svg" << QSize(24, 24) << QColor(0x011E8F);
        QTest::newRow("device") << "monitor.svg" << QSize(24, 24) << QColor(0x011E8F);
        QTest::newRow("user") << "person.svg" << QSize(27, 27) << QColor(0x011E8F);
        QTest::newRow("copy") << "copy.svg" << QSize(18, 18) << QColor(Qt::white);
    }

    void iconsHaveTheirDeclaredSize()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QColor, own);
        SvgIcon icon;
        icon.setSource(AssetUrl(QStringLiteral("svg/") + file));
        QVERIFY(icon.isValid());
        QCOMPARE(icon.iconSize(), size);
        // The implicit size equals the declared size, so an icon given no width or height takes
        // that size.
        QCOMPARE(QSizeF(icon.implicitWidth(), icon.implicitHeight()), QSizeF(size));

        // Without an override the icon keeps its own colour.
        QSvgRenderer renderer(kAssets + QStringLiteral("svg/") + file);
        // Renders at twice the declared size with a device pixel ratio of 4, passing an invalid
        // QColor to mean no override.
        const QImage image = SvgIcon::RenderIcon(renderer, QSizeF(size) * 2, SvgIcon::OriginalCenter, QColor(), 4)
                                 .convertToFormat(QImage::Format_ARGB32);
        int ownColoured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ownColoured += qAlpha(image.pixel(x, y)) == 255 && Near(image.pixel(x, y), own.rgb(), 2);
        // Only fully opaque pixels count, and a single one within 2 per channel of the file's
        // colour is enough.
        QVERIFY(ownColoured > 0);
    }

    // Reuses the icon rows; only the file column is read.
    void overrideColourPaintsEveryDrawnPixel_data() { iconsHaveTheirDeclaredSize_data(); }

    void overrideColourPaintsEveryDrawnPixel()
    {
        QFETCH(QString, file);
        QSvgRenderer renderer(kAssets + QStringLiteral("svg/") + file);
        QVERIFY(renderer.isValid());
        // Each override colour is applied to every icon, rendered into a 40 × 33 cell at ratio 2.
        for (const QColor &override : {QColor(0xC3C3C3), QColor(0xFF1CD18D), QColor(0x80FF0000)}) {
            const QImage image = SvgIcon::RenderIcon(renderer, QSizeF(40, 33), SvgIcon::OriginalCenter, override, 2)
                                     .convertToFormat(QImage::Format_ARGB32);
            int drawn = 0, solid = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    if (qAlpha(px) == 0)
                        continue;
                    ++drawn;
                    // solid counts pixels at exactly the override's alpha; each icon must have at
                    // least one.
                    solid += qAlpha(px) == override.alpha();
                    // Anti-aliased edges may be fainter than the override colour but never more
                    // opaque.
                    QVERIFY2(qAlpha(px) <= override.alpha(), "more opaque than the override colour");
                    // Faint edge pixels lose precision in premultiplied form.
                    if (qAlpha(px) >= 64)
                        QVERIFY2(Near(px, override.rgb(), 4),
                                 qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(px, 8, 16)));
                }
            }
            QVERIFY(solid > 0);
            QVERIFY(drawn >= solid);
        }
    }

    // The cells are in logical pixels and the expected boxes in image pixels, so the 2x row
    // doubles the 1x box.
    void iconIsDrawnAtItsSizeInTheMiddle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QRect>("box");
        // Rings fill their box; the cell is the menu entry's 34 x 47.
        QTest::newRow("ring in menu cell") << "ring.svg" << QSizeF(34, 47) << 1.0 << QRect(9, 16, 15, 15);
        QTest::newRow("ring in menu cell, 2x") << "ring.svg" << QSizeF(34, 47) << 2.0 << QRect(18, 32, 30, 30);
        QTest::newRow("small ring in banner") << "ring-small.svg" << QSizeF(40, 48) << 1.0 << QRect(12, 16, 15, 15);
    }

    void iconIsDrawnAtItsSizeInTheMiddle()
    {
        QFETCH(QString, file);
        QFETCH(QSizeF, cell);
        QFETCH(qreal, dpr);
        QFETCH(QRect, box);
        QSvgRenderer renderer(kAssets + QStringLiteral("svg/") + file);
        // A black override makes the coverage depend on the icon's shape alone. The image is the
        // cell times the ratio, so 34 × 47 becomes 68 × 94 at 2x.
        const QImage image = SvgIcon::RenderIcon(renderer, cell, SvgIcon::OriginalCenter, Qt::black, dpr);
        QCOMPARE(image.size(), (cell * dpr).toSize());
        // An alpha threshold of 8 skips the faintest anti-aliased fringe.
        QCOMPARE(CoverageBox(image, 8), box);
    }

    // A black window with the close icon in a 40 × 33 cell at 20,10. The 18 × 18 icon centred
    // there starts at x = 20 + (40 − 18) / 2 = 31 and y = 10 + 7.
    void iconItemInAWindow()
    {
        // A title-bar button: a 40 x 33 cell with the close cross in light grey.
        Scene scene = Show("import QtQuick\nimport Quillmar\n"
                           "Rectangle { color: 'black';"
                           " SvgIcon { objectName: 'icon'; x: 20; y: 10; width: 40; height: 33;"
                           " source: 'qrc:/qt/qml/Quillmar/assets/svg/close.svg'; overrideColor: '#FF0000' } }",
                           QSize(100, 60));
        auto *icon = scene.root->findChild<SvgIcon *>(QStringLiteral("icon"));
        QVERIFY(icon);
        const qreal dpr = scene.view->effectiveDevicePixelRatio();
        const QImage shown = Grab(*scene.view);
        // The rectangle fills the window, so anything that is not black belongs to the icon.
        const QRect box = PaintedBox(shown, qRgb(0, 0, 0));
        // 18 x 18 icon centred in the cell, the cross drawn from 4 to 14.
        const QRectF icon18(20 + 11, 10 + 7, 18, 18);
        // The cross area spans 3 to 15 inside the icon.
        const QRectF cross(icon18.x() + 3, icon18.y() + 3, 12, 12);
        // The painted box, turned back into logical pixels, must overlap the cross area.
        QVERIFY2(QRectF(box.x() / dpr, box.y() / dpr, box.width() / dpr, box.height() / dpr).intersects(cross),
                 "nothing drawn where the cross belongs");
        // It must also lie within the cross area grown by one logical pixel on each side,
        // converted to device pixels.
        QVERIFY(QRectF(cross.adjusted(-1, -1, 1, 1).topLeft() * dpr, cross.adjusted(-1, -1, 1, 1).bottomRight() * dpr)
                    .contains(QRectF(box)));
        // The middle of the cross is fully red.
        const QRgb middle = shown.pixel(QPointF(icon18.center() * dpr).toPoint());
        // The wide tolerance of 40 allows for anti-aliasing near the centre of the strokes.
        QVERIFY(Near(middle, qRgb(255, 0, 0), 40));

        // Resetting the override brings back its own light grey.
        icon->resetOverrideColor();
        // After the reset the property reads as an invalid colour, and the next grab must show the
        // file's own light grey at the centre again.
        QVERIFY(!icon->overrideColor().isValid());
        QVERIFY(Near(Grab(*scene.view).pixel(QPointF(icon18.center() * dpr).toPoint()), qRgb(0xC3, 0xC3, 0xC3), 40));
    }

    void clicksPassThroughUnlessAccepted_data()
    {
        // Runs once for each item type; both expose acceptsClicks and a clicked signal.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("source");
        QTest::newRow("icon") << "SvgIcon" << "svg/close.svg";
        QTest::newRow("animation") << "LottieItem" << "lottie/start_button.json";
    }

    void clicksPassThroughUnlessAccepted()
    {
        QFETCH(QString, type);
        QFETCH(QString, source);
        // The MouseArea is declared before the item, so the item stacks above it and a press at
        // 30,30 reaches the item first. below counts presses that fell through, and clicks counts
        // the item's clicked signal.
        const QByteArray qml = QStringLiteral(
                                   "import QtQuick\nimport Quillmar\n"
                                   "Item { property int below: 0; property int clicks: 0;"
                                   " MouseArea { anchors.fill: parent; onPressed: parent.below++ }"
                                   " %1 { objectName: 'item'; width: 60; height: 60;"
                                   " source: 'qrc:/qt/qml/Quillmar/assets/%2'; onClicked: parent.clicks++ } }")
                                   .arg(type, source)
                                   .toUtf8();
        Scene scene = Show(qml, QSize(100, 100));
        auto *item = scene.root->findChild<QQuickItem *>(QStringLiteral("item"));
        QVERIFY(item);
        // acceptsClicks starts out false.
        QVERIFY(!item->property("acceptsClicks").toBool());

        // While the item does not accept clicks, the press reaches the MouseArea underneath and no
        // click is reported.
        QTest::mouseClick(scene.view.get(), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(scene.root->property("below").toInt(), 1);
        QCOMPARE(scene.root->property("clicks").toInt(), 0);

        // Once it accepts clicks, the item takes the press, so the MouseArea count stays at 1.
        item->setProperty("acceptsClicks", true);
        QTest::mouseClick(scene.view.get(), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(scene.root->property("clicks").toInt(), 1);
        QCOMPARE(scene.root->property("below").toInt(), 1);

        // A press that leaves the item before release is no click.
        QTest::mousePress(scene.view.get(), Qt::LeftButton, {}, QPoint(30, 30));
        // The release happens at 90,90, outside the 60 × 60 item.
        QTest::mouseMove(scene.view.get(), QPoint(90, 90));
        QTest::mouseRelease(scene.view.get(), Qt::LeftButton, {}, QPoint(90, 90));
        QTest::qWait(50);
        QCOMPARE(scene.root->property("clicks").toInt(), 1);
    }

    // ---- fonts --------------------------------------------------------------

    void missingFamiliesUseTheirBundledLookAlike_data()
    {
        // Each row names a family the style asks for, the bundled family expected to stand in for
        // it, and the weights that must resolve exactly; an empty list checks only the family.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("substitute");
        QTest::addColumn<QList<int>>("weights");
        QTest::newRow("URW DIN") << "URW DIN" << "Barlow"
                                 << QList<int>{QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
        QTest::newRow("SF Pro Text") << "SF Pro Text" << "Inter" << QList<int>{QFont::Light, QFont::Normal};
        QTest::newRow("Poppins") << "Poppins" << "Poppins" << QList<int>{QFont::Normal, QFont::Medium};
        QTest::newRow("MS Reference Sans Serif") << "MS Reference Sans Serif" << "DejaVu Sans" << QList<int>{};
    }

    void missingFamiliesUseTheirBundledLookAlike()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, substitute);
        QFETCH(QList<int>, weights);
        // Finds the wanted name in the bundled table, and every font file listed for it must exist
        // in the font resource folder. A name missing from the table skips this loop and is
        // checked only through the font database below.
        for (const Fonts::BundledFamily &entry : Fonts::BundledFamilies()) {
            if (entry.wanted != wanted)
                continue;
            QCOMPARE(entry.substitute, substitute);
            for (const QString &file : entry.files)
                QVERIFY2(QFile::exists(Fonts::FontResourceDir() + QLatin1Char('/') + file), qPrintable(file));
        }
        QVERIFY(QFontDatabase::hasFamily(substitute));
        // Where the real family is installed the substitute is not used, so the test stops. Rows
        // whose two names are the same still run.
        if (wanted != substitute && QFontDatabase::hasFamily(wanted))
            QSKIP("the real family is installed here");

        QFont font(wanted);
        // QFontInfo reports the family that was actually matched, which must be the substitute.
        QCOMPARE(QFontInfo(font).family(), substitute);
        for (int weight : weights) {
            font.setWeight(QFont::Weight(weight));
            // Each listed weight must resolve exactly, not to the nearest available one.
            QCOMPARE(QFontInfo(font).weight(), weight);
        }
        // A second load changes nothing.
        const QStringList before = QFont::substitutes(wanted);
        LoadBundledFonts();
        // Calling LoadBundledFonts a second time must leave the substitution list unchanged.
        QCOMPARE(QFont::substitutes(wanted), before);
    }

    void styleNamesFontsThatResolveAndAssetsThatExist()
    {
        QQmlComponent component(engine);
        // Reaches the Style singleton through a property of a small QML object; holder owns that
        // object and deletes it at the end.
        component.setData("import QtQuick\nimport Quillmar\nQtObject { property var style: Style }", QUrl());
        std::unique_ptr<QObject> holder(component.create());
        QVERIFY2(holder, qPrintable(component.errorString()));
        auto *style = holder->property("style").value<QObject *>();
        QVERIFY(style);

        // Names the windows already use keep working.
        for (const char *name : {"black", "white", "windowBackground", "splashBand", "navy", "blue", "titleBarIcon"})
            QVERIFY2(style->property(name).value<QColor>().isValid(), name);
        // fontDin holds the wanted family name, not the substitute; the font database resolves it
        // when it is used.
        QCOMPARE(style->property("fontDin").toString(), QStringLiteral("URW DIN"));

        const QMetaObject *meta = style->metaObject();
        int roles = 0;
        // Starting at propertyOffset skips the properties inherited from QObject, such as
        // objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            auto *group = meta->property(i).read(style).value<QObject *>();
            // Only object-valued properties are groups; plain colours and strings are skipped
            // here.
            if (!group)
                continue;
            // A group whose name ends in Text is a text role. Its font must have a pixel size, and
            // the weight it resolves to must equal the group's own weight property.
            if (name.endsWith(QLatin1String("Text"))) {
                // Every text role's font comes out in the look-alike's real weight.
                ++roles;
                const QFont font = group->property("font").value<QFont>();
                QVERIFY2(font.pixelSize() > 0, qPrintable(name));
                QCOMPARE(QFontInfo(font).weight(), group->property("weight").toInt());
                continue;
            }
            // Asset groups: every path names a committed resource.
            const QMetaObject *groupMeta = group->metaObject();
            for (int j = groupMeta->propertyOffset(); j < groupMeta->propertyCount(); ++j) {
                const QVariant value = groupMeta->property(j).read(group);
                // Only QUrl properties are treated as asset paths.
                if (value.metaType() != QMetaType::fromType<QUrl>())
                    continue;
                const QUrl url = value.toUrl();
                // Provided pictures name a file of the pictures folder.
                const QString path = url.scheme() == QLatin1String("image")
                                         ? kAssets + QStringLiteral("pictures") + url.path()
                                         : QLatin1Char(':') + url.path();
                // An image: URL maps to the pictures folder plus its path; any other URL maps to
                // its path as a ':' resource.
                QVERIFY2(QFile::exists(path), qPrintable(name + QLatin1Char('.') + groupMeta->property(j).name()));
            }
        }
        // Requiring at least 20 text roles keeps the loop from passing when it finds none.
        QVERIFY(roles >= 20);

        // The same sizes the ICO test expects.
        for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
            QVariant url;
            // appIcon is invoked by name on the QML object and returns a URL whose path is read as
            // a resource.
            QVERIFY(QMetaObject::invokeMethod(style, "appIcon", Q_RETURN_ARG(QVariant, url), Q_ARG(QVariant, size)));
            const QImage image(QLatin1Char(':') + QUrl(url.toString()).path());
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(image.hasAlphaChannel());
        }
    }

    // ---- pictures and application icon -----------------------------------

    void picturesHaveTheirSizeAndAlpha_data()
    {
        // Each row gives a picture file and its pixel size; every one must be a PNG with an alpha
        // channel.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("splash background") << "splash_background.png" << QSize(681, 464);
        QTest::newRow("logo") << "logo.png" << QSize(1000, 330);
        QTest::newRow("brand symbol") << "brand_symbol.png" << QSize(512, 512);
        QTest::newRow("home") << "home_promo.png" << QSize(870, 875);
    }

    void picturesHaveTheirSizeAndAlpha()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QImageReader reader(kAssets + QStringLiteral("pictures/") + file);
        // QImageReader reports the format detected from the file's content.
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
    }

    // The large pictures, decoded ahead, whole or at a source size: they
    // must draw exactly as their files read by the image item itself.
    void providedPicturesDrawAsTheirFiles_data()
    {
        // An invalid sourceSize means no sourceSize is set. A size of (0, 200) asks for the height
        // only and leaves the width to follow the aspect ratio.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("itemSize");
        QTest::addColumn<QString>("fillMode");
        QTest::addColumn<QSize>("sourceSize");
        QTest::newRow("splash background") << "splash_background.png" << QSize(635, 396) << "Stretch" << QSize();
        QTest::newRow("home") << "home_promo.png" << QSize(811, 635) << "Stretch" << QSize();
        QTest::newRow("home, maximised") << "home_promo.png" << QSize(1700, 1000) << "Stretch" << QSize();
        QTest::newRow("splash logo") << "logo.png" << QSize(635, 123) << "PreserveAspectFit"
                                     << TPictureProvider::SplashLogoSize(1);
        QTest::newRow("splash logo, twice the pixels") << "logo.png" << QSize(635, 123) << "PreserveAspectFit"
                                                       << TPictureProvider::SplashLogoSize(2);
        QTest::newRow("logo, cropped, one side asked") << "logo.png" << QSize(300, 200) << "PreserveAspectCrop"
                                                       << QSize(0, 200);
    }

    void providedPicturesDrawAsTheirFiles()
    {
        QFETCH(QString, file);
        QFETCH(QSize, itemSize);
        QFETCH(QString, fillMode);
        QFETCH(QSize, sourceSize);
        // The sourceSize assignments are added to the QML only when a source size is given.
        const QString sized = sourceSize.isValid() ? QStringLiteral("sourceSize.width: %1; sourceSize.height: %2; ")
                                                         .arg(sourceSize.width())
                                                         .arg(sourceSize.height())
                                                   : QString();
        // Each alone in a window of its own, at the same place.
        const auto draw = [&](const QString &url) {
            // Each draw gets its own window of the item's size, so both grabs share the same pixel
            // grid.
            Scene scene = Show(QStringLiteral("import QtQuick\nImage { source: \"%1\"; fillMode: Image.%2; %3"
                                              "smooth: true }")
                                   .arg(url, fillMode, sized)
                                   .toUtf8(),
                               itemSize);
            // Waits for Image.Ready. A root that never loads gives a null image, which fails the
            // check below.
            const bool ready = scene.root && QTest::qWaitFor([&] {
                return scene.root->property("status").toInt() == 1;  // Image.Ready
            });
            return ready ? Grab(*scene.view) : QImage();
        };
        const QImage fromFile = draw(AssetUrl(QStringLiteral("pictures/") + file).toString());
        const QImage provided = draw(QStringLiteral("image://pictures/") + file);
        QVERIFY(!fromFile.isNull() && !provided.isNull());
        QImage blank(fromFile.size(), fromFile.format());
        blank.fill(Qt::white);
        // Comparing against a white image keeps two equally empty grabs from passing.
        QVERIFY(fromFile != blank);  // the picture is there to compare
        // The provider's result must be pixel-identical to the file as the Image item reads it.
        QCOMPARE(provided, fromFile);
    }

    // A picture drawn stretched is decoded at the size asked, each side no
    // larger than the file's, whether decoded ahead at that size or, asked
    // at another, on the spot; as the file reads at that size.
    void stretchedPicturesAreDecodedAtTheAskedSize_data()
    {
        // Rows: the drawn size decoded ahead; twice it, which decodes at the file's full 870 ×
        // 875; 1700 × 1000, held to the file on both sides; and 900 × 600, held only in width, to
        // 870 × 600.
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<QSize>("decoded");
        const QSize drawn = TPictureProvider::HomePictureSize(1);
        QTest::newRow("as drawn, ahead") << drawn << true << drawn;
        QTest::newRow("twice the pixels, ahead") << TPictureProvider::HomePictureSize(2) << true << QSize(870, 875);
        QTest::newRow("maximised, on the spot") << QSize(1700, 1000) << false << QSize(870, 875);
        QTest::newRow("one side beyond the file, on the spot") << QSize(900, 600) << false << QSize(870, 600);
    }

    void stretchedPicturesAreDecodedAtTheAskedSize()
    {
        QFETCH(QSize, asked);
        QFETCH(bool, ahead);
        QFETCH(QSize, decoded);
        const QString folder = kAssets + QStringLiteral("pictures");
        const QString file = QStringLiteral("home_promo.png");
        QImageReader reader(folder + QLatin1Char('/') + file);
        // Expected pixels come from Qt's own reader scaled to the decoded size, left unscaled when
        // that already is the file's size.
        if (reader.size() != decoded)
            reader.setScaledSize(decoded);
        QImage expected = reader.read();
        // QImage comparison also checks the format, so the expected image is converted to
        // premultiplied ARGB32 to match the provider's output.
        expected.convertTo(QImage::Format_ARGB32_Premultiplied);
        using TPicture = TPictureProvider::TPicture;
        // When ahead is false the picture is registered at the drawn size, so a request for a
        // different size must be decoded on the spot.
        TPictureProvider pictures(
            folder, {}, {TPicture(file, ahead ? asked : TPictureProvider::HomePictureSize(1), TPictureProvider::TFill::Stretched)});
        pictures.DecodeLater();
        QSize size;
        // requestImage also reports the decoded size through the pointer.
        QCOMPARE(pictures.requestImage(file, &size, asked), expected);
        QCOMPARE(size, decoded);
    }

    // A picture held back for later is decoded once released, or at once
    // when asked for first; a provider that never let it go still ends.
    void heldBackPicturesAreServed_data()
    {
        // One row calls DecodeLater before asking for the picture; the other only asks for it.
        QTest::addColumn<bool>("released");
        QTest::newRow("released, then asked for") << true;
        QTest::newRow("asked for, never released") << false;
    }

    void heldBackPicturesAreServed()
    {
        QFETCH(bool, released);
        const QString folder = kAssets + QStringLiteral("pictures");
        const QString file = QStringLiteral("brand_symbol.png");
        QImage expected(folder + QLatin1Char('/') + file);
        expected.convertTo(QImage::Format_ARGB32_Premultiplied);
        {
            TPictureProvider pictures(folder, {QStringLiteral("splash_background.png")}, {file});
            // In the unreleased row DecodeLater is never called, so the request itself must
            // produce the image.
            if (released)
                pictures.DecodeLater();
            QSize size;
            QCOMPARE(pictures.requestImage(file, &size, QSize()), expected);
            QCOMPARE(size, expected.size());
        }
        // Built and destroyed without any request or DecodeLater call; the test only needs its
        // destructor to return.
        TPictureProvider untouched(folder, {}, {file});
    }

    // Parses the ICO container by hand. The 6-byte header holds the type at offset 2 and the image
    // count at offset 4. It is followed by 16-byte directory entries whose first byte is the side
    // length (0 meaning 256), with the data length at offset 8 and the data offset at offset 12.
    void windowsIconHoldsEveryPngSize()
    {
        QFile ico(SourceAssetsDir() + QStringLiteral("/icon/quillmar.ico"));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray data = ico.readAll();
        // At least the header has to be present.
        QVERIFY(data.size() > 6);
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 2), quint16(1));  // an icon
        const int count = qFromLittleEndian<quint16>(bytes + 4);
        QList<int> sizes;
        for (int i = 0; i < count; ++i) {
            const uchar *entry = bytes + 6 + 16 * i;
            const int side = entry[0] == 0 ? 256 : entry[0];
            const quint32 length = qFromLittleEndian<quint32>(entry + 8);
            const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
            // Each image's data must lie inside the file.
            QVERIFY(offset + length <= quint32(data.size()));
            const QByteArray png = data.mid(offset, length);
            // Each image must be stored as a PNG, checked by its signature before decoding.
            QVERIFY(png.startsWith("\x89PNG"));
            QImage image;
            QVERIFY(image.loadFromData(png, "PNG"));
            // The decoded image must be square with the side its directory entry states.
            QCOMPARE(image.size(), QSize(side, side));
            sizes << side;
        }
        // The list comparison also checks order: the directory must list the sizes ascending, the
        // same set appIcon serves.
        QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    }
};

// Creates the application object the windows and fonts need, then runs the private slots in
// declaration order.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
