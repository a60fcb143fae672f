/*
 * Decides from the environment whether Qt Quick draws on the CPU and whether X11 loads a GL
 * integration, then applies that choice to the process.
 */
#include "platform/Drawing.h"

#include "platform/OwnEnvironment.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace Drawing {

TChoice Choose(const std::function<QByteArray(const char *name)> &lookup)
{
    TChoice choice;
    // A renderer the user asked for by name is kept, GL included.
    const QByteArray backend = lookup("QT_QUICK_BACKEND");
    // Either variable naming a renderer leaves Qt's own choice in place.
    const bool userRenderer = !backend.isEmpty() || !lookup("QSG_RHI_BACKEND").isEmpty();
    choice.softwareRenderer = !userRenderer;
#ifdef Q_OS_LINUX
    // Example: QT_QUICK_BACKEND=software sets no software flag here, yet GL integration is still
    // skipped unless QT_XCB_GL_INTEGRATION is set.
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
    if (choice.noWindowSystemGL)
        OwnEnvironment::Set("QT_XCB_GL_INTEGRATION", "none");
    return choice;
}

} // namespace Drawing
