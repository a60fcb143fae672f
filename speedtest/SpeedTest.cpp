#include "speedtest/SpeedTest.h"

#include "network/FMX.Windows.DeviceInfo.h"
#include "platform/Application.h"
#include "platform/FloatAnimation.h"
#include "platform/Form.h"
#include "platform/FreeMemory.h"
#include "speedtest/Replay.h"

#include <QCoreApplication>
#include <QThread>

TSpeedTestData TSpeedTest::ExtractSpeedTestData(const QString &AHTMLContent)
{
    return ExtractSpeedTestDataFrom(AHTMLContent);
}

void TSpeedTest::CloseBrowser()
{
    QThread *worker = QThread::create([] { Application->Synchronize(&TSpeedTest::CloseBrowserBody); });
    // The thread object deletes itself on the UI thread once the worker ends.
    worker->moveToThread(QCoreApplication::instance()->thread());
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void TSpeedTest::CloseBrowserBody()
{
    if (!FHandOver)
        return;
    // Its global reference is cleared as it goes.
    if (TForm *browser = FHandOver->MeasurementWindow()) {
        browser->Close();
        delete browser;
    }
    // The main form changes before the splash closes: closing the main form
    // would end the program.
    if (TForm *working = FHandOver->WorkingWindow()) {
        Application->SetMainForm(working);
        working->Show();
    }
    if (TForm *splash = FHandOver->SplashWindow()) {
        splash->Close();
        // Not seen again: what it draws goes, its controller stays.
        splash->ReleaseWindow();
    }
    // What the start-up built and dropped goes back to the system, once the
    // main window's first frame is out.
    AfterMainFormFrame(Application, &ReturnFreedMemory);
}

namespace {

void StartCountUp(const QString &figure, const QString &unit)
{
    TSpeedTest::FView->SetCountUpFormat(Replay::DecimalsOf(figure), Replay::CardFigure(figure, unit).Unit);
    TFloatAnimation *countUp = TSpeedTest::FView->CountUp();
    countUp->SetDuration(Replay::CountUpDuration());
    countUp->SetStartValue(0);
    countUp->SetStopValue(Replay::StopValueFor(figure));
    countUp->Start();
}

} // namespace

void TSpeedTest::StartTest()
{
    if (!FView)
        return;
    FTypeData.clear();
    FView->SetSkAniStartVisible(false);
    FView->RestSkAniStart();
    FView->SetSkAniCircleOpacity(Replay::RingOpacityPlaying);
    StartSpeedDownload();
}

void TSpeedTest::StartSpeedDownload()
{
    if (!FView)
        return;
    FTypeData = QStringLiteral("Download");
    FView->SetSkLblTitle(QStringLiteral("Testando Download"));
    FView->SetSkAniCircleRunning(true);
    StartCountUp(FSpeedTestData.DownloadValue, FSpeedTestData.DownloadUnit);
}

void TSpeedTest::StartSpeedUpload()
{
    if (!FView)
        return;
    FTypeData = QStringLiteral("Upload");
    StartCountUp(FSpeedTestData.UploadValue, FSpeedTestData.UploadUnit);
}

void TSpeedTest::LoadInfosNetwork()
{
    if (!FView)
        return;
    const TSpeedTestData &data = FSpeedTestData;
    const QString unknown = QStringLiteral("Desconhecido");
    FView->SetInfosNetwork(data.UserIP.isEmpty() ? unknown : data.UserIP,
                           data.Provider.isEmpty() ? unknown : data.Provider,
                           TWindowsInfoProvider::GetWindowsVersion());
    FView->SetSkLblParcialVisible(!data.DownloadValue.isEmpty() && !data.DownloadFinal);
    const bool uploadPartial = !data.UploadValue.isEmpty() && !data.UploadFinal;
    FView->SetSkLblUploadNote(data.UploadEstimated ? QStringLiteral("estimativa")
                              : uploadPartial      ? QStringLiteral("parcial")
                                                   : QString());
    FView->SetSkLblFalhouVisible(!data.PageFailure.isEmpty());
}
