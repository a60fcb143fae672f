#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The report a technician pastes into the ticket: plain Portuguese text, one
// entry per line. Pure: the caller gathers what goes in.
class TReport
{
public:
    TReport() = delete;

    struct TIdentity
    {
        QString Computer;
        QString User;
        QString System;
    };

    struct TInputs
    {
        QDateTime When;
        QString Version;
        TIdentity Identity;
        QString Connectivity;                   // the verdict's line, without its label
        QString Diagnosis;                      // "Diagnóstico: ..." of a link-quality test; empty: none ran
        QString SpeedReading;                   // the speed reading in a few words; empty: not part of this report
        std::optional<QStringList> Speed;       // the speed section's lines; nullopt: not part of this report
        std::optional<QStringList> LinkQuality; // the link-quality test's lines
        std::optional<QStringList> Actions;     // the action log's lines
    };

    static QString Title() { return QStringLiteral("Relatório do atendimento"); }

    // A short summary (diagnosis, connectivity, speed reading, the machine),
    // then the details. Lines joined by "\n"; every line is made one line
    // (OneLine), so text from outside never adds a line or a section.
    static QString Text(const TInputs &AInputs);
    // AText as one line of the report: line breaks and other control
    // characters become visible escapes ("\n", "\r", "\t", "<U+001B>"), and
    // so do the invisible marks that change the text's direction or break it
    // (bidirectional controls, line and paragraph separators).
    static QString OneLine(const QString &AText);
    // A speed reading's figures as the page printed them.
    struct TSpeedFigures
    {
        QString Download;
        QString Upload;
        QString Latency; // under load
        QString IP;
        QString Provider;
        QString Location;
        QString Servers;
        QString DownloadUnit; // "Kbps", "Mbps"...; empty: the figure is missing
        QString UploadUnit;
        QString UnloadedLatency;
        bool UploadEstimated = false; // the upload is the estimate from the download
        bool DownloadFinal = false;   // the page had finished the figure when it was read
        bool UploadFinal = false;
        QString Failure;        // why there is no reading, when that is known
        bool NotOpened = false; // the check failed at start-up: the page was never opened
    };
    // The speed section: the reading, or that none was taken and why.
    // AOnline: the connectivity check at the main window's first show.
    static QStringList SpeedLines(const TSpeedFigures &AData, bool AOnline);
    // The summary's few words for the same reading: final, partial or none.
    static QString SpeedReading(const TSpeedFigures &AData, bool AOnline);
    // The machine's identity as the program reads it.
    static TIdentity MachineIdentity();
};
