#pragma once

#include "network/Network.Settings.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the elevated-command overlay offers on each kind of system: how to
// open a prompt with administrator rights, and each elevated action's
// script, or one sentence where the system has nothing that does that job.
// The system is chosen here, in one place; everything else asks System().
class TElevatedCatalogue
{
public:
    TElevatedCatalogue() = delete;

    enum class TSystem { Windows, Linux };

    // The system the program runs on, unless SetSystem chose another.
    static TSystem System();
    // Tests show either catalogue on any machine; std::nullopt goes back to
    // the running system.
    static void SetSystem(std::optional<TSystem> ASystem);

    // The overlay's instructions, above the script.
    struct TGuide
    {
        QString Warning;
        QString StepTitle;
        QString OpenStep;
        QString ConfirmStep;
        QString ScriptPanelName; // what a screen reader calls the script panel
    };
    // AWithScript false: the action has no equivalent on the system, and the
    // steps say so instead of asking to paste commands.
    static TGuide Guide(TSystem ASystem, bool AWithScript = true);

    // How text copied or saved ends its lines there: CR LF on Windows, LF on
    // Linux, where a pasted CR would reach the command as part of it.
    static QString LineBreak(TSystem ASystem);

    // One entry per line; empty when the action is not elevated or the
    // system has no equivalent.
    static QStringList Script(TNetworkType AAction, TSystem ASystem);
    // Said instead of a script where the system has no equivalent; empty
    // otherwise.
    static QString NoEquivalent(TNetworkType AAction, TSystem ASystem);

private:
    static std::optional<TSystem> FChosen;
};
