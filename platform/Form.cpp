#include "platform/Form.h"

#include "platform/Application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <stdexcept>

TForm::TForm(const QString &qmlFile, QObject *parent)
    : QObject(parent), FQmlFile(qmlFile)
{
}

TForm::~TForm()
{
    if (Application)
        Application->FormDestroyed(this);
    delete FWindow.data();
}

void TForm::Load()
{
    QQmlEngine *engine = Application->Engine();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmar/") + FQmlFile));
    QObject *root = component.createWithInitialProperties(
        {{QStringLiteral("form"), QVariant::fromValue<QObject *>(this)}});
    FWindow = qobject_cast<QQuickWindow *>(root);
    if (!FWindow) {
        delete root;
        throw std::runtime_error(("Cannot create window " + FQmlFile + ": " + component.errorString())
                                     .toStdString());
    }
    QQmlEngine::setObjectOwnership(FWindow, QQmlEngine::CppOwnership);
    FWindow->installEventFilter(this);
}

void TForm::Show()
{
    if (!FWindow)
        return;
    if (!FShownOnce && Application && Application->MainForm() == this) {
        if (QScreen *screen = FWindow->screen() ? FWindow->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            FWindow->setPosition(area.center() - QPoint(FWindow->width() / 2, FWindow->height() / 2));
        }
    }
    FShownOnce = true;
    FWindow->show();
    FWindow->raise();
    FWindow->requestActivate();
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
    if (!FWindow)
        return;
    switch (state) {
    case TWindowState::wsNormal:
        FWindow->showNormal();
        break;
    case TWindowState::wsMinimized:
        FWindow->showMinimized();
        break;
    case TWindowState::wsMaximized:
        FWindow->showMaximized();
        break;
    }
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // A system close goes through the same path as Close(): the close query,
    // then the end of the program for the main form or a hide for the others.
    if (watched == FWindow && event->type() == QEvent::Close) {
        event->ignore();
        TApplication::Guard([this] { Close(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
