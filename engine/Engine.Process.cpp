/*
 * Entry logic of the measuring process. Run sets up the global engine object, then either hands
 * control to the engine when argv[1] is its sub-process switch, or claims the answer channel and
 * measures. Measuring loads the page under a QGuiApplication while a detached thread reads
 * requests and posts them to the event loop through g_receiver. g_receiver is set before that
 * thread starts and cleared after exec returns, so later deliveries are dropped.
 */
#include "engine/Engine.Process.h"

#include "config/Main.Settings.h"
#include "engine/Engine.Page.h"
#include "engine/Engine.Pipe.h"
#include "speedtest/EngineChannel.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <QGuiApplication>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace QtWebEngineCore {
// Exported by Qt WebEngine: the body of its sub-process helper.
Q_WEBENGINECORE_EXPORT int processMain(int argc, const char **argv);
} // namespace QtWebEngineCore

namespace {

// Where the input thread delivers the program's requests; null once the
// process is ending.
std::mutex g_receiverLock;
QPointer<QObject> g_receiver;

void Deliver(const std::function<void()> &fn)
{
    std::lock_guard<std::mutex> lock(g_receiverLock);
    // The call is queued, so every handler runs on the main thread and never on the reader thread.
    if (g_receiver)
        QMetaObject::invokeMethod(g_receiver.data(), fn, Qt::QueuedConnection);
}

// Reads the program's requests for as long as the process lives; blocked in
// a read, it simply goes with the process.
void ReadRequests(const std::function<void(const EngineChannel::TMessage &)> &handle,
                  const std::function<void()> &ended)
{
    std::thread([handle, ended] {
        EngineChannel::TReader reader;
        for (;;) {
            const QByteArray bytes = EnginePipe::ReadInput();
            if (bytes.isEmpty())
                break;
            const QList<EngineChannel::TMessage> messages = reader.Feed(bytes);
            for (const EngineChannel::TMessage &message : messages)
                Deliver([handle, message] { handle(message); });
            // A broken stream stops reading and ends the process, just as end of input does.
            if (reader.Broken())
                break;
        }
        Deliver(ended);
    }).detach();
}

QString Argument(int argc, char **argv, const char *name)
{
    // i + 1 < argc ignores a name given last: a trailing '--measure' with no value yields empty,
    // and Measure prints the usage.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

int Measure(int argc, char **argv, int channel)
{
    const QString url = Argument(argc, argv, "--measure");
    const QString storage = Argument(argc, argv, "--storage");
    if (url.isEmpty() || storage.isEmpty()) {
        std::fprintf(stderr, "usage: quillmar-engine --measure URL --storage FOLDER\n");
        return 2;
    }
    QGuiApplication toolkit(argc, argv);
    auto send = [channel](const QByteArray &verb, const QString &text) {
        EnginePipe::WriteAll(channel, EngineChannel::Encode(verb, text.toUtf8()));
    };
    auto page = std::make_unique<TEnginePage>(storage);
    page->OnLoadFailure = [send](const QString &failure) { send("failure", failure); };
    {
        std::lock_guard<std::mutex> lock(g_receiverLock);
        g_receiver = &toolkit;
    }
    ReadRequests(
        [&page, send](const EngineChannel::TMessage &message) {
            // Other verbs are ignored, and a read before any markup arrives sends nothing.
            if (message.Verb == "read" && page)
                page->RetrieveHTML([send](const QString &html) { send("html", html); });
            else if (message.Verb == "close")
                QCoreApplication::quit();
        },
        [] { QCoreApplication::quit(); });
    page->Load(url);
    // Returns after 'close', end of input or a broken stream.
    const int code = QGuiApplication::exec();
    {
        std::lock_guard<std::mutex> lock(g_receiverLock);
        g_receiver = nullptr;
    }
    // The page goes while the application object still exists.
    page.reset();
    return code;
}

} // namespace

namespace EngineProcess {

void Install(TGlobalCEFApp &app)
{
    app.SetSubProcessEntry([](int argc, const char **argv) { return QtWebEngineCore::processMain(argc, argv); });
    app.SetVersionProvider([] {
        return TGlobalCEFApp::TEngineVersion{QString::fromLatin1(qWebEngineVersion()),
                                             QString::fromLatin1(qWebEngineChromiumVersion()),
                                             QStringLiteral(QTWEBENGINECORE_VERSION_STR)};
    });
    app.SetMeasuringProcess(true);
}

int Run(int argc, char **argv)
{
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    Install(*GlobalCEFApp);
    int code = 1;
    // The engine launches this executable with its switch first for its own sub-processes, and
    // their exit code is returned as is.
    if (argc > 1 && TGlobalCEFApp::IsEngineSwitch(argv[1])) {
        GlobalCEFApp->StartMainProcess();
        code = GlobalCEFApp->SubProcessExitCode();
    } else {
        EnginePipe::EndWithParent();
        // Taken after SIGPIPE is ignored and before the engine starts, so the engine's own output
        // goes to standard error.
        const int channel = EnginePipe::TakeOverStdout();
        if (channel >= 0) {
            // The program shows the engine's complaint in its own error box.
            GlobalCEFApp->SetErrorBox([channel](const QString &text) {
                EnginePipe::WriteAll(channel, EngineChannel::Encode("problem", text.toUtf8()));
            });
            // If the engine fails to start, or the channel can't be taken, code stays 1.
            if (GlobalCEFApp->StartMainProcess())
                code = Measure(argc, argv, channel);
        }
    }
    DestroyGlobalCEFApp();
    return code;
}

} // namespace EngineProcess
