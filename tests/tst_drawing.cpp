// How the windows are drawn (software renderer, no GL in the program's own
// process unless the user asks for it) and work held back until the main
// form's first frame.
#include "platform/Application.h"
#include "platform/Drawing.h"
#include "platform/Form.h"
#include "platform/VisiblePaintedItem.h"
#include "views/Splash.view.h"
#include "views/Widgets.View.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QProcess>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A GL driver in a process: glvnd's vendor libraries (libGLX_mesa,
// libEGL_nvidia), Mesa's DRI drivers and the LLVM they compile shaders with.
// glvnd's own libGLX and libEGL are only dispatch stubs that Qt links.
QStringList GLLibrariesIn(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char *name : {"libGLX_", "libEGL_", "_dri.so", "libLLVM", "libgbm"}) {
        if (text.contains(name))
            found << QString::fromLatin1(name);
    }
    return found;
}

bool WindowOnScreen(const QString &caption)
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    return tree.waitForFinished(30000) && tree.readAllStandardOutput().contains(('"' + caption + '"').toUtf8());
}

// Answers the connectivity check with 204 and any other path with a small
// page; records the paths asked for.
// Counts its paintings.
class TCountingItem : public VisiblePaintedItem
{
public:
    using VisiblePaintedItem::VisiblePaintedItem;
    void paint(QPainter *) override { ++Paints; }
    int Paints = 0;
};

class TLoopbackSite : public QTcpServer
{
public:
    TLoopbackSite() { listen(QHostAddress::LocalHost); }
    QByteArray Url(const char *path) const { return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path; }
    QStringList Paths;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            const QList<QByteArray> words = request.split(' ');
            if (words.size() > 1)
                Paths << QString::fromLatin1(words[1]);
            const QByteArray body = "<html><body><p>speed</p></body></html>";
            socket->write(request.contains("/generate_204")
                              ? QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n")
                              : "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
};

} // namespace

class TestDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceFollowsTheUsersEnvironment_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("software");
        QTest::addColumn<bool>("noGL");
        QTest::newRow("nothing set") << "" << true << true;
        QTest::newRow("user's Qt Quick backend") << "QT_QUICK_BACKEND=rhi" << false << false;
        QTest::newRow("user's software backend") << "QT_QUICK_BACKEND=software" << false << true;
        QTest::newRow("user's graphics API") << "QSG_RHI_BACKEND=opengl" << false << false;
        QTest::newRow("user's GL integration") << "QT_XCB_GL_INTEGRATION=xcb_egl" << true << false;
        QTest::newRow("unrelated variable") << "QT_SCALE_FACTOR=2" << true << true;
    }
    void choiceFollowsTheUsersEnvironment()
    {
        QFETCH(QString, environment);
        QFETCH(bool, software);
        QFETCH(bool, noGL);
        QHash<QByteArray, QByteArray> env;
        if (!environment.isEmpty())
            env.insert(environment.section('=', 0, 0).toLatin1(), environment.section('=', 1).toLatin1());
        const Drawing::TChoice choice = Drawing::Choose([&](const char *name) { return env.value(name); });
        QCOMPARE(choice.softwareRenderer, software);
#ifdef Q_OS_LINUX
        QCOMPARE(choice.noWindowSystemGL, noGL);
#else
        Q_UNUSED(noGL);
        QVERIFY(!choice.noWindowSystemGL);
#endif
    }

    // The real program, offline (main window up at once) and online (the
    // measurement page loading in the engine): no GL library in its process.
    void programLoadsNoGL_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("offline, main window shown") << false;
        QTest::newRow("online, engine loading the page") << true;
    }
    void programLoadsNoGL()
    {
        QFETCH(bool, online);
        TLoopbackSite site;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/generate_204";
        closed.close();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION", "QTWEBENGINE_CHROMIUM_FLAGS"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"),
                   QString::fromLatin1(online ? site.Url("/generate_204") : nowhere));
        env.insert(QStringLiteral("QUILLMAR_SPEEDTEST_URL"), QString::fromLatin1(site.Url("/pt/")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {});
        QVERIFY(program.waitForStarted());
        // Generous: other builds may be loading the machine.
        if (online)
            QTRY_VERIFY_WITH_TIMEOUT(site.Paths.contains(QStringLiteral("/pt/")), 90000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(WindowOnScreen(QStringLiteral("Varnhold Tools")), 90000);
        // Let the window draw a few frames first.
        QTest::qWait(1000);
        QCOMPARE(program.state(), QProcess::Running);
        const QStringList gl = GLLibrariesIn(program.processId());
        program.kill();
        program.waitForFinished();
        QVERIFY2(gl.isEmpty(), qPrintable(gl.join(QLatin1Char(' '))));
    }

    // A painted item inside a hidden page costs nothing until the page shows;
    // a change made while hidden is painted once it shows again.
    void hiddenPaintedItemIsPaintedOnceShown()
    {
        QQuickWindow window;
        window.resize(200, 100);
        QQuickItem page(window.contentItem());
        page.setVisible(false);
        TCountingItem hidden(&page), shown(window.contentItem());
        for (QQuickItem *item : {static_cast<QQuickItem *>(&hidden), static_cast<QQuickItem *>(&shown)})
            item->setSize(QSizeF(50, 50));
        int frames = 0;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0 && shown.Paints > 0, 20000);
        QTest::qWait(100);
        QCOMPARE(hidden.Paints, 0);

        page.setVisible(true);
        QTRY_COMPARE(hidden.Paints, 1);
        page.setVisible(false);
        hidden.update();
        QTest::qWait(200);
        QCOMPARE(hidden.Paints, 1);
        page.setVisible(true);
        QTRY_COMPARE(hidden.Paints, 2);
    }

    // Work held back for the main form's first frame runs after it, once.
    void afterMainFormFrameWaitsForTheFirstFrame()
    {
        TApplication app;
        app.CreateForm(FormSplash);
        app.CreateForms();
        int runs = 0;
        bool frameBefore = true;
        QObject context;
        AfterMainFormFrame(
            &context,
            [&] {
                ++runs;
                frameBefore = FormSplash->FrameShown();
            },
            60000);
        QTest::qWait(100);
        QCOMPARE(runs, 0); // the window is not shown yet
        app.MainForm()->Show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 20000);
        QVERIFY(frameBefore);
        // Once the frame is there, later work waits for nothing.
        int later = 0;
        AfterMainFormFrame(
            &context, [&] { ++later; }, 60000);
        QTRY_COMPARE(later, 1);
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    // The splash draws no text and is built before the bundled fonts are
    // loaded; a window with text is laid out in them however early it is
    // built.
    void textIsLaidOutInTheBundledFonts_data()
    {
        QTest::addColumn<bool>("beforeTheSplashFrame");
        QTest::newRow("built in the background") << false;
        QTest::newRow("asked for before the splash's frame") << true;
    }

    void textIsLaidOutInTheBundledFonts()
    {
        QFETCH(bool, beforeTheSplashFrame);
        QFontDatabase::removeAllApplicationFonts();
        if (QFontDatabase::hasFamily(QStringLiteral("Barlow")))
            QSKIP("the bundled look-alike is installed on this machine");
        TApplication app;
        app.CreateForm(FormSplash);
        app.CreateForm(FormWidgets);
        app.CreateForms();
        QVERIFY(FormSplash->WindowReady());
        QVERIFY(!QFontDatabase::hasFamily(QStringLiteral("Barlow")));
        if (beforeTheSplashFrame) {
            QVERIFY(FormWidgets->Window());
        } else {
            app.MainForm()->Show();
            QTRY_VERIFY_WITH_TIMEOUT(FormWidgets->WindowReady(), 20000);
        }
        auto *text = FormWidgets->Window()->findChild<QQuickItem *>(QStringLiteral("SkLblMsgObsCmdLead"));
        QVERIFY(text);
        const QFont font = text->property("font").value<QFont>();
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Barlow"));
        // Measured when it was made: a line shaped in a fallback face has
        // another width.
        const qreal width = QFontMetricsF(font).horizontalAdvance(text->property("text").toString());
        QVERIFY2(qAbs(text->implicitWidth() - width) < 1,
                 qPrintable(QStringLiteral("%1 laid out, %2 in Barlow").arg(text->implicitWidth()).arg(width)));
    }

    void afterMainFormFrameFallsBackWithoutAFrame()
    {
        TApplication app;
        app.CreateForm(FormSplash);
        app.CreateForms();
        int runs = 0;
        QObject context;
        AfterMainFormFrame(
            &context, [&] { ++runs; }, 200);
        // Never shown: the fallback runs the work all the same, once.
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 10000);
        app.MainForm()->Show();
        QTest::qWait(500);
        QCOMPARE(runs, 1);
    }

    void afterMainFormFrameDropsWorkOfAGoneContext()
    {
        TApplication app;
        app.CreateForm(FormSplash);
        app.CreateForms();
        int runs = 0;
        auto context = std::make_unique<QObject>();
        AfterMainFormFrame(
            context.get(), [&] { ++runs; }, 200);
        context.reset();
        app.MainForm()->Show();
        QTest::qWait(800);
        QCOMPARE(runs, 0);
    }
};

int main(int argc, char **argv)
{
    Drawing::UseSoftwareDrawing();
    QApplication toolkit(argc, argv);
    TestDrawing test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_drawing.moc"
