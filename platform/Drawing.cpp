#include "platform/Drawing.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace Drawing {

namespace {

QtMessageHandler previousHandler = nullptr;

// With no GL on purpose, the toolkit and the engine each say once at start
// that they found none. That is the choice working, not a fault: a normal run
// prints nothing.
void DropExpectedNoGLNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"))
            || message.startsWith(QLatin1String("No suitable graphics backend found"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

TChoice Choose(const std::function<QByteArray(const char *name)> &lookup)
{
    TChoice choice;
    // A renderer the user asked for by name is kept, GL included.
    const QByteArray backend = lookup("QT_QUICK_BACKEND");
    const bool userRenderer = !backend.isEmpty() || !lookup("QSG_RHI_BACKEND").isEmpty();
    choice.softwareRenderer = !userRenderer;
#ifdef Q_OS_LINUX
    const bool softwareInTheEnd = choice.softwareRenderer || backend == "software";
    choice.noWindowSystemGL = softwareInTheEnd && lookup("QT_XCB_GL_INTEGRATION").isEmpty();
#endif
    return choice;
}

TChoice UseSoftwareDrawing()
{
    const TChoice choice = Choose([](const char *name) { return qgetenv(name); });
    if (choice.softwareRenderer)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (choice.noWindowSystemGL) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        previousHandler = qInstallMessageHandler(DropExpectedNoGLNotices);
    }
    return choice;
}

} // namespace Drawing
