#include "views/Report.View.h"

#include "config/BuildSettings.h"
#include "config/Settings.h"
#include "helpers/Connectivity.Verdict.h"
#include "helpers/Helpers.HelpsAll.h"
#include "network/Network.ActionLog.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.Report.h"
#include "platform/Application.h"
#include "platform/BackgroundJobs.h"
#include "speedtest/SpeedTest.h"
#include "views/Main.View.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

TReportView *TReportView::Instance()
{
    static TReportView *view = [] {
        auto *made = new TReportView();
        // Lives with the program; QML engines only borrow it.
        made->setParent(QCoreApplication::instance());
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return view;
}

TReportView *TReportView::create(QQmlEngine *, QJSEngine *)
{
    return Instance();
}

void TReportView::Compose(const QString &AConnectivity)
{
    TReport::TInputs in;
    in.When = QDateTime::currentDateTime();
    in.Version = QStringLiteral(QUILLMAR_VERSION);
    in.Identity = TReport::MachineIdentity();
    in.Connectivity = AConnectivity;
    const TSpeedTestData &data = TSpeedTest::FSpeedTestData;
    TReport::TSpeedFigures speed{data.DownloadValue, data.UploadValue,     data.Latency,         data.UserIP,
                                 data.Provider,      data.UserLocation,    data.ServerLocations, data.DownloadUnit,
                                 data.UploadUnit,    data.UnloadedLatency, data.UploadEstimated, data.DownloadFinal,
                                 data.UploadFinal,   data.PageFailure,     data.PageNotOpened};
    const bool online = FormMain && FormMain->FConexaoNet;
    in.Speed = TReport::SpeedLines(speed, online);
    in.SpeedReading = TReport::SpeedReading(speed, online);
    in.Diagnosis = TActionLog::LatestDiagnosis();
    in.Actions = TActionLog::ReportLines(in.When);
    FText = TReport::Text(in);
    Q_EMIT textChanged();
}

void TReportView::BtnRelatorioClick()
{
    FPreparing = true;
    Compose(QStringLiteral("verificando..."));
    if (!FShown) {
        FShown = true;
        Q_EMIT shownChanged();
    }
    // The verdict takes up to a few seconds: it runs off the UI thread and
    // only the latest request's answer is shown.
    const quint64 request = ++FRequest;
    const QString url = Settings::ConnectivityUrl();
    const QString gateway = Settings::GatewayAddress();
    const QString dns = Settings::DnsServerAddress();
    TBackgroundJobs::Run<QString>(
        this,
        [url, gateway, dns] {
            const bool route = TLinkQuality::Discover(gateway, dns).HasDefaultRoute;
            const TConnectivityResult result = TConnectivityVerdict::Check(url, route);
            QString text = TConnectivityVerdict::Text(result.Kind);
            if (!result.Detail.isEmpty())
                text += QStringLiteral(" (%1)").arg(result.Detail);
            return text;
        },
        [this, request](const QString &text) {
            if (FRequest != request)
                return;
            FPreparing = false;
            Compose(text);
        });
}

void TReportView::SkSvgCloseClick()
{
    if (!FShown)
        return;
    FShown = false;
    Q_EMIT shownChanged();
}

QString TReportView::TextToCopy() const
{
    QString text = FText;
    text.replace(QLatin1Char('\n'), TElevatedCatalogue::LineBreak(TElevatedCatalogue::System()));
    return text;
}

void TReportView::BtnCopiarClick()
{
    // The buttons are disabled meanwhile; a key or a test may still ask.
    if (FPreparing)
        return;
    const QString text = TextToCopy();
    TApplication::Guard([&text] { THelpsAll::SetClipboard(text, FormMain); });
}

QString TReportView::DefaultFileName(const QString &AComputer, const QDate &ADate)
{
    QString name = AComputer;
    // Only what every file system takes.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String("_"))
        name = QStringLiteral("computador");
    return QStringLiteral("Relatorio-%1-%2.txt").arg(name, ADate.toString(QStringLiteral("yyyy-MM-dd")));
}

bool TReportView::SaveTo(const QString &APath, QString *AError) const
{
    const QByteArray bytes = TextToCopy().toUtf8();
    const auto fail = [&](const QString &AReason) {
        if (AError) {
            // A full disk is the usual cause and the one a technician can act on.
            const QStorageInfo disk(QFileInfo(APath).absolutePath());
            *AError = disk.isValid() && disk.bytesAvailable() < bytes.size()
                          ? QStringLiteral("não há espaço livre no disco.")
                          : AReason;
        }
        return false;
    };
    // Only a regular file or a new name is written: a device, a pipe or a
    // folder (also behind a link, which the save follows) is never replaced.
    QFileInfo target(APath);
    for (int depth = 0; target.isSymLink() && depth < 40; ++depth)
        target.setFile(target.symLinkTarget());
    if (target.isSymLink() || (target.exists() && !target.isFile())) {
        if (AError)
            *AError = QStringLiteral("o destino não é um arquivo comum.");
        return false;
    }

    QSaveFile file(APath);
    // Unbuffered, a failed write (a full disk) reaches commit(), which then
    // keeps the old file; through Qt 6.4's buffer the error is lost at the
    // final flush and an empty file replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("não foi possível criar o arquivo nessa pasta."));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return fail(QStringLiteral("erro ao gravar o arquivo."));
    }
    if (!file.commit())
        return fail(file.error() == QFileDevice::RenameError
                        ? QStringLiteral("não foi possível substituir o arquivo existente.")
                        : QStringLiteral("erro ao gravar o arquivo."));
    return true;
}

void TReportView::BtnSalvarClick()
{
    if (FPreparing)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(folder).filePath(DefaultFileName(TReport::MachineIdentity().Computer, QDate::currentDate()));
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Salvar relatório"), suggested,
                                                      QStringLiteral("Texto (*.txt)"));
    if (path.isEmpty())
        return;
    QString error;
    if (SaveTo(path, &error))
        THelpsAll::ToastMessage(QStringLiteral("Relatório salvo!!"));
    else if (FormMain)
        THelpsAll::DiscreetMenssage(FormMain, QStringLiteral("Não foi possível salvar o relatório: %1").arg(error));
}
