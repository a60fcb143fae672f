#include "platform/Form.h"

#include "platform/Application.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>


class TForm::TIncubator : public QQmlIncubator
{
public:
    TIncubator(TForm *form, IncubationMode mode) : QQmlIncubator(mode), FForm(form) {}

protected:
    // The object is kept from its creation: an incubation that fails later
    // (an initial property the file does not have) leaves it to nobody.
    void setInitialState(QObject *object) override
    {
        FForm->FCreated = object;
        QQmlIncubator::setInitialState(object);
    }

    void statusChanged(Status status) override
    {
        if (status == Ready || status == Error)
            FForm->Finish();
    }

private:
    TForm *FForm;
};

TForm::TForm(const QString &qmlFile, QObject *parent)
    : QObject(parent), FQmlFile(qmlFile)
{
}

TForm::~TForm()
{
    if (Application)
        Application->FormDestroyed(this);
    if (FIncubator)
        FIncubator->clear();
    delete FWindow.data();
}

void TForm::Load(bool background)
{
    FBackground = background;
    // A window file that is not there is reported at once, whatever the
    // mode: the loader thread's answer for it is not to be waited on.
    const bool present = QFile::exists(QStringLiteral(":/qt/qml/Quillmar/") + FQmlFile);
    if (background && present) {
        // The loader thread starts on it after the main form's first frame,
        // so as not to take a core from that frame; Window() starts it at
        // once when the window is wanted before.
        FLoadHeld = true;
        AfterMainFormFrame(this, [this] { StartLoading(true); });
        return;
    }
    StartLoading(false);
}

void TForm::StartLoading(bool asynchronous)
{
    if (FComponent)
        return;
    FLoadHeld = false;
    FComponent = new QQmlComponent(Application->Engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmar/") + FQmlFile),
                                   asynchronous ? QQmlComponent::Asynchronous : QQmlComponent::PreferSynchronous,
                                   this);
    if (FComponent->isLoading()) {
        connect(FComponent, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading && !FIncubator)
                Incubate();
        });
        return;
    }
    Incubate();
}

void TForm::Incubate()
{
    if (FComponent->isError()) {
        Finish();
        return;
    }
    // Built now, its text needs the fonts now; built in the background, the
    // incubation controller loads them before it builds anything.
    if (!FBackground && DrawsText())
        Application->PrepareLaterWindows();
    FIncubator = std::make_unique<TIncubator>(this, FBackground ? QQmlIncubator::Asynchronous
                                                                : QQmlIncubator::Synchronous);
    FIncubator->setInitialProperties({{QStringLiteral("form"), QVariant::fromValue<QObject *>(this)}});
    FComponent->create(*FIncubator);
}

void TForm::Finish()
{
    if (FWindow)
        return;
    QObject *root = FIncubator && FIncubator->isReady() ? FIncubator->object() : nullptr;
    FWindow = qobject_cast<QQuickWindow *>(root);
    if (!FWindow) {
        delete (root ? root : FCreated.data());
        QStringList errors;
        if (FComponent->isError())
            errors << FComponent->errorString().trimmed();
        if (FIncubator) {
            for (const QQmlError &error : FIncubator->errors())
                errors << error.toString();
        }
        if (errors.isEmpty())
            errors << QStringLiteral("o arquivo não descreve uma janela");
        const QString text =
            QStringLiteral("Não foi possível criar a janela %1: %2").arg(FQmlFile, errors.join(QLatin1Char('\n')));
        qWarning("%s", qPrintable(text));
        if (Application)
            Application->FormFailed(text);
        return;
    }
    QQmlEngine::setObjectOwnership(FWindow, QQmlEngine::CppOwnership);
    FWindow->installEventFilter(this);
    // A threaded render loop reports the frame from its own thread.
    connect(FWindow, &QQuickWindow::frameSwapped, this, [this] {
        if (FFrameShown)
            return;
        FFrameShown = true;
        Q_EMIT frameShown();
    }, Qt::QueuedConnection);
    WindowCreated();
}

void TForm::CompleteWindow()
{
    if (FLoadHeld)
        StartLoading(true);
    if (FWindow || !FComponent)
        return;
    // While the loader thread finishes the types.
    if (DrawsText())
        Application->PrepareLaterWindows();
    if (FComponent->isLoading()) {
        QEventLoop loop;
        connect(FComponent, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!FIncubator && !FComponent->isLoading())
        Incubate();
    if (FIncubator && FIncubator->isLoading())
        FIncubator->forceCompletion();
}

QQuickWindow *TForm::Window() const
{
    if (!FWindow)
        const_cast<TForm *>(this)->CompleteWindow();
    return FWindow;
}

void TForm::Show()
{
    QQuickWindow *window = Window();
    if (!window)
        return;
    if (!FShownOnce && Application && Application->MainForm() == this) {
        if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
    FShownOnce = true;
    window->show();
    window->raise();
    window->requestActivate();
    FormShow();
}

void TForm::Hide()
{
    if (FWindow)
        FWindow->hide();
}

void TForm::Close()
{
    if (!FormCloseQuery())
        return;
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
    } else {
        Hide();
    }
}

void TForm::ReleaseWindow()
{
    if (!FWindow)
        return;
    QQuickWindow *window = FWindow;
    FWindow = nullptr;
    FIncubator.reset();
    FBackground = false;
    delete window;
}

bool TForm::Visible() const
{
    return FWindow && FWindow->isVisible();
}

TForm::TWindowState TForm::WindowState() const
{
    if (!FWindow)
        return TWindowState::wsNormal;
    const Qt::WindowStates states = FWindow->windowStates();
    if (states & Qt::WindowMinimized)
        return TWindowState::wsMinimized;
    if (states & Qt::WindowMaximized)
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    QQuickWindow *window = Window();
    if (!window)
        return;
    switch (state) {
    case TWindowState::wsNormal:
        window->showNormal();
        break;
    case TWindowState::wsMinimized:
        // Minimised on top of its other states: a maximised window comes
        // back maximised.
        window->setWindowStates(window->windowStates() | Qt::WindowMinimized);
        window->setVisible(true);
        break;
    case TWindowState::wsMaximized:
        window->showMaximized();
        break;
    }
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // A system close goes through the same path as Close(): the close query,
    // then the end of the program for the main form or a hide for the others.
    // The type is checked first: while the window is being destroyed it is no
    // longer a QQuickWindow, and reading FWindow then would be a bad downcast.
    if (event->type() == QEvent::Close && watched == FWindow) {
        event->ignore();
        TApplication::Guard([this] { Close(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AfterMainFormFrame(QObject *context, const std::function<void()> &fn, int fallbackMs)
{
    TForm *form = Application ? Application->MainForm() : nullptr;
    if (!form || form->FrameShown()) {
        QTimer::singleShot(0, context, fn);
        return;
    }
    // Whichever comes first runs fn; the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(fn);
    auto runOnce = [pending] {
        if (const auto run = std::exchange(*pending, nullptr))
            run();
    };
    QObject::connect(form, &TForm::frameShown, context, runOnce, Qt::SingleShotConnection);
    QTimer::singleShot(fallbackMs, context, runOnce);
}
