#include "speedtest/SpeedTest.h"

#include "platform/Application.h"
#include "platform/Form.h"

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
    if (TForm *splash = FHandOver->SplashWindow())
        splash->Close();
}
