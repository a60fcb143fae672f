#include "speedtest/SpeedTest.h"

#include "app/Splash.view.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"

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
    if (FormBrowser) {
        FormBrowser->Close();
        delete FormBrowser;
        FormBrowser = nullptr;
    }
    // The main form changes before the splash closes: closing the main form
    // would end the program.
    Application->SetMainForm(FormMain);
    FormMain->Show();
    FormSplash->Close();
}
