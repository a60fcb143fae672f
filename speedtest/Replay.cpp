#include "speedtest/Replay.h"

#include "network/FMX.Windows.DeviceInfo.h"
#include "platform/FloatAnimation.h"
#include "speedtest/SpeedTest.h"

#include <cmath>

namespace {
double g_timeScale = 1.0;
}

double Replay::TimeScale()
{
    return g_timeScale;
}

void Replay::SetTimeScale(double factor)
{
    g_timeScale = factor > 0 ? factor : 1.0;
}

double Replay::CountUpDuration()
{
    return CountUpSeconds * g_timeScale;
}

int Replay::PauseMs()
{
    return int(std::lround(PauseSeconds * 1000.0 * g_timeScale));
}

float Replay::StopValueFor(const QString &figure)
{
    bool isNumber = false;
    const int value = figure.toInt(&isNumber, 10);
    if (!isNumber)
        return 0;
    // Worked out wide: the largest figure plus one must not wrap round.
    return float(qint64(value) + 1);
}

QString Replay::CounterText(float value)
{
    return QString::number(qint64(std::trunc(double(value))));
}

namespace {

void StartCountUp(const QString &figure)
{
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
    StartCountUp(FSpeedTestData.DownloadValue);
}

void TSpeedTest::StartSpeedUpload()
{
    if (!FView)
        return;
    FTypeData = QStringLiteral("Upload");
    StartCountUp(FSpeedTestData.UploadValue);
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
    FView->SetSkLblParcialVisible(!data.DownloadValue.isEmpty() && !data.Final);
}
