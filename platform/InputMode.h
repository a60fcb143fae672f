#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the user is working the program from the keyboard: set by any key
// press, cleared by any mouse button or touch press. Focus marks show only
// while it is set, so an entry that keeps the focus after the user went on
// with the mouse never reads as the current page.
class TInputMode : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(InputMode)
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    explicit TInputMode(QObject *parent = nullptr);

    bool keyboard() const { return FKeyboard; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void keyboardChanged();

private:
    void SetKeyboard(bool keyboard);

    bool FKeyboard = false;
};
