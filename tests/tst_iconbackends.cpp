// An icon with an override colour shows only that colour in its opaque
// pixels, whichever scene-graph backend draws the window. The backend is
// chosen per process, so each case runs this executable again as a child.
#include "platform/Application.h"

#include <QApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

namespace {

// Child: draws the icons and prints how many opaque pixels are not the
// override colour, then the number of opaque pixels.
int DrawIcons()
{
    TApplication app;
    QQmlComponent component(app.Engine());
    component.setData(R"(
        import QtQuick
        import Quillmar
        Window {
            width: 200; height: 60; color: "white"; visible: true
            Row {
                SvgIcon { width: 40; height: 40; source: Style.icon.download; overrideColor: "#0768C3" }
                SvgIcon { width: 40; height: 40; source: Style.icon.person; overrideColor: "#0768C3" }
                SvgIcon { width: 40; height: 40; source: Style.icon.help; overrideColor: "#0768C3" }
                SvgIcon { width: 40; height: 40; source: Style.icon.ring; overrideColor: "#0768C3" }
            }
        })", QUrl(QStringLiteral("qrc:/iconbackends.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 2;
    }
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 3;
    QTest::qWait(200);
    // The grab is converted to ARGB32 so that every pixel is read through one format.
    const QImage shot = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    const QColor want(QStringLiteral("#0768C3"));
    int opaque = 0, wrong = 0;
    for (int y = 0; y < shot.height(); ++y) {
        // Only x below 160 is scanned, which covers the four 40-pixel-wide icons in the Row. The
        // rest of the 200-pixel window is plain ground.
        for (int x = 0; x < 160; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Fully covered pixels only: edges blend with the white ground.
            const bool white = c.red() > 250 && c.green() > 250 && c.blue() > 250;
            if (white)
                continue;
            // d is the summed channel distance from #0768C3 (7, 104, 195). For example, (9, 106,
            // 197) gives d = 6, which still counts as the right colour.
            const int d = std::abs(c.red() - want.red()) + std::abs(c.green() - want.green())
                          + std::abs(c.blue() - want.blue());
            // A pixel with every channel at or above the override lies between it and white, like
            // an antialiased edge. For example, (100, 150, 220) is blended and is not counted as
            // wrong.
            const bool blended = c.red() >= want.red() && c.green() >= want.green() && c.blue() >= want.blue();
            // Blended edge pixels still add to opaque, so opaque counts every non-white pixel.
            ++opaque;
            if (d > 6 && !blended)
                ++wrong;
        }
    }
    // The backend name is printed so the parent can confirm which backend actually drew the
    // window.
    const auto api = window->rendererInterface()->graphicsApi();
    const char *name = api == QSGRendererInterface::Software ? "software"
                       : api == QSGRendererInterface::OpenGL ? "opengl"
                                                              : "other";
    std::printf("%s %d %d\n", name, wrong, opaque);
    return 0;
}

} // namespace

class TestIconBackends : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overrideColourOnEveryBackend_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        // Each row sets a different environment variable, and the value doubles as the name the
        // child must report.
        QTest::newRow("software") << "QT_QUICK_BACKEND" << "software";
        QTest::newRow("OpenGL") << "QSG_RHI_BACKEND" << "opengl";
    }
    void overrideColourOnEveryBackend()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QProcess child;
        // The system environment is copied so the child inherits everything except the one
        // variable changed here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(variable, value);
        child.setProcessEnvironment(env);
        // This runs the same executable again, and main sends it straight to DrawIcons.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draw-icons")});
        QVERIFY(child.waitForFinished(60000));
        // trimmed drops the trailing newline, so the split below yields exactly name, wrong and
        // opaque.
        const QByteArray out = child.readAllStandardOutput().trimmed();
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> parts = out.split(' ');
        QCOMPARE(parts.size(), 3);
        // An API other than software or OpenGL prints "other", which fails here.
        QCOMPARE(QString::fromLatin1(parts[0]), value); // drawn by the backend asked for
        const int wrong = parts[1].toInt(), opaque = parts[2].toInt();
        QVERIFY2(opaque > 200, out.constData()); // the icons were drawn
        QVERIFY2(wrong == 0, out.constData());
    }
};

int main(int argc, char **argv)
{
    // The arguments are scanned after QApplication has removed the Qt options it recognises from
    // argc and argv.
    QApplication toolkit(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--draw-icons") == 0)
            return DrawIcons();
    }
    // Without --draw-icons the process acts as the parent and runs the data-driven test.
    TestIconBackends test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_iconbackends.moc"
