#include "helpers/Messages.h"

#include "helpers/Helpers.HelpsAll.h"
#include "platform/Application.h"
#include "platform/FloatAnimation.h"
#include "platform/Form.h"
#include "views/Main.View.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcMessages, "quillmar.messages")

const char *TTransientMessage::DiscreetMessageQml = "qrc:/qt/qml/Quillmar/views/DiscreetMessage.qml";
const char *TTransientMessage::ToastQml = "qrc:/qt/qml/Quillmar/views/Toast.qml";

TTransientMessage::TTransientMessage(QQuickItem *root, QQuickItem *bar) : QObject(root), FRoot(root), FBar(bar)
{
}

QEasingCurve TTransientMessage::Easing()
{
    QEasingCurve curve(QEasingCurve::InOutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.45);
    return curve;
}

TFloatAnimation *TTransientMessage::AddAnimation(const QByteArray &property, float startValue, float stopValue,
                                                 double seconds)
{
    // Owned by the bar, so released with it.
    auto *animation = new TFloatAnimation(FBar);
    animation->SetTarget(FBar, property);
    animation->SetStartValue(startValue);
    animation->SetStopValue(stopValue);
    animation->SetDuration(seconds);
    animation->SetAutoReverse(true);
    animation->SetEasing(Easing());
    animation->SetTagObject(this);
    FAnimations.append(animation);
    return animation;
}

TTransientMessage *TTransientMessage::Of(QObject *animation)
{
    auto *floatAnimation = qobject_cast<TFloatAnimation *>(animation);
    return floatAnimation ? qobject_cast<TTransientMessage *>(floatAnimation->TagObject()) : nullptr;
}

void TTransientMessage::End()
{
    if (FEnded)
        return;
    FEnded = true;
    if (FBar)
        FBar->setVisible(false);
    for (const QPointer<TFloatAnimation> &animation : std::as_const(FAnimations)) {
        if (animation)
            animation->Stop();
    }
    // The finishing animation is a child of the root and still on the stack.
    if (FRoot)
        FRoot->deleteLater();
}

namespace {

// Builds a message's QML component with no visual parent yet; the object is
// owned by `owner` from the start.
QQuickItem *Build(QQuickWindow *window, const char *url, const QVariantMap &properties, QObject *owner)
{
    QQmlEngine *engine = Application ? Application->Engine() : qmlEngine(window);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QString::fromLatin1(url)));
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(lcMessages) << "cannot build" << url << component.errorString();
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(owner);
    return item;
}

} // namespace

void THelpsAll::DiscreetMenssage(TForm *AForm, const QString &AText)
{
    QQuickWindow *window = AForm ? AForm->Window() : nullptr;
    if (!window)
        return;
    // A window that docks content along its bottom edge offers the place for
    // it; the bar then takes the outermost band and squeezes the rest.
    auto *dock = qobject_cast<QQuickItem *>(window->property("bottomDock").value<QObject *>());
    QQuickItem *parent = dock ? dock : window->contentItem();
    QQuickItem *bar = Build(window, TTransientMessage::DiscreetMessageQml,
                            {{QStringLiteral("text"), AText}, {QStringLiteral("docked"), dock != nullptr}}, parent);
    if (!bar)
        return;
    bar->setParentItem(parent); // the last child: outermost, painted above
    auto *message = new TTransientMessage(bar, bar);
    TFloatAnimation *height = message->AddAnimation("barHeight", 0, 75, 3.5);
    height->OnFinish = [](TFloatAnimation *Sender) { THelpsAll::DeleteToast(Sender); };
    height->Start();
}

void THelpsAll::ToastMessage(const QString &Msg)
{
    QQuickWindow *window = FormMain ? FormMain->Window() : nullptr;
    if (!window)
        return;
    QQuickItem *content = window->contentItem();
    QQuickItem *layer = Build(window, TTransientMessage::ToastQml, {{QStringLiteral("text"), Msg}}, content);
    if (!layer)
        return;
    auto *bar = qobject_cast<QQuickItem *>(layer->property("bar").value<QObject *>());
    if (!bar) {
        delete layer;
        return;
    }
    auto *message = new TTransientMessage(layer, bar);
    TFloatAnimation *position = message->AddAnimation("y", 0, 150, 2.0);
    TFloatAnimation *opacity = message->AddAnimation("opacity", 0, 1, 1.85);
    opacity->OnFinish = [](TFloatAnimation *Sender) { THelpsAll::DeleteToast(Sender); };

    if (QInputMethod *keyboard = QGuiApplication::inputMethod())
        keyboard->hide();

    // An animation whose bar is not in a window yet would end at once: the
    // layer goes into the window first, on the UI thread.
    const auto attach = [layer, content] { layer->setParentItem(content); };
    if (Application)
        Application->Synchronize(attach);
    else
        attach();

    position->Start();
    opacity->Start();
}

void THelpsAll::DeleteToast(QObject *Sender)
{
    if (TTransientMessage *message = TTransientMessage::Of(Sender))
        message->End();
}
