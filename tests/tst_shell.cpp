// Start-up order, the hand-over from the splash to the main window, window
// roles, and the main window's navigation, window commands and links.
#include "app/Forms.h"
#include "config/Settings.h"
#include "views/Splash.view.h"
#include "platform/Application.h"
#include "platform/Pictures.h"
#include "platform/ShellOpen.h"
#include "platform/SoftShadow.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include "tools/WindowTest.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTcpServer>
#include <QtTest>

namespace {

// A window whose QML file is chosen by the test.
QString g_brokenQml;
class TBrokenForm : public TForm
{
public:
    TBrokenForm() : TForm(g_brokenQml) {}
};
TBrokenForm *BrokenForm = nullptr;

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<TApplication> app;
    QStringList errors;
    QStringList messages;

    void StartProgram()
    {
        app = RecordingApplication(&errors, &messages);
        RegisterForms(*app);
        app->CreateForms();
        app->MainForm()->Show();
    }

    void HandOver()
    {
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Visible(), 15000);
        QVERIFY(QTest::qWaitForWindowExposed(FormMain->Window()));
    }

    QQuickItem *Item(TForm *form, const char *name) { return FindItem(form, name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Offline: nothing listens on this port, so the start-up needs no page.
        PointConnectivityOffline();
        TFormMain::SetSlideDuration(60);
    }

    void cleanup()
    {
        app.reset();
        ShellOpen::SetHandler({});
        errors.clear();
        messages.clear();
        qunsetenv("QUILLMAR_HELP_URL");
        qunsetenv("QUILLMAR_SITE_URL");
    }

    // A window that cannot be built, the first one or one built in the
    // background, gives the error box naming it, and the program ends with a
    // non-zero exit code instead of running on without it.
    void windowThatCannotBeBuilt_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<bool>("first");
        QTest::newRow("missing file, first") << "views/NoSuchWindow.qml" << true;
        QTest::newRow("missing file, in the background") << "views/NoSuchWindow.qml" << false;
        QTest::newRow("not a window, first") << "views/Toast.qml" << true;
        QTest::newRow("not a window, in the background") << "views/Toast.qml" << false;
    }
    void windowThatCannotBeBuilt()
    {
        QFETCH(QString, qml);
        QFETCH(bool, first);
        g_brokenQml = qml;
        app = RecordingApplication(&errors);
        if (first) {
            app->CreateForm(BrokenForm);
            app->CreateForm(FormMain);
        } else {
            app->CreateForm(FormSplash);
            app->CreateForm(BrokenForm);
        }
        // Should the program run on, it is ended from here with 0.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
        guard.start(10000);
        int code = 0;
        try {
            code = app->Run();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        guard.stop();
        QCOMPARE(code, 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(qml), qPrintable(errors.first()));
        QVERIFY(app->Terminated());
        if (first)
            QVERIFY(!FormMain); // nothing after it was created
    }

    void formsAreCreatedInOrderAndTheSplashComesFirst()
    {
        StartProgram();
        QCOMPARE(app->Forms().size(), 4);
        QCOMPARE(app->Forms().at(0), FormSplash);
        QCOMPARE(app->Forms().at(1), FormBrowser);
        QCOMPARE(app->Forms().at(2), FormMain);
        QCOMPARE(app->Forms().at(3), FormWidgets);
        QCOMPARE(app->MainForm(), FormSplash);
        QVERIFY(FormSplash->Visible());
        QVERIFY(!FormMain->Visible());
        QVERIFY(!FormBrowser->Visible());
        QCOMPARE(FormSplash->Window()->size(), QSize(635, 396));
        QCOMPARE(FormSplash->Window()->title(), QStringLiteral("Quillmar"));
        // The logo is asked for at the size the picture provider decoded it
        // at: the image item scales a provider's source size by the ratio.
        const qreal ratio = FormSplash->Window()->devicePixelRatio();
        QCOMPARE(Item(FormSplash, "Image1")->property("sourceSize").toSize() * ratio,
                 TPictureProvider::SplashLogoSize(ratio));
        // The main window's info timer ticks from creation on, the processing timer waits.
        QVERIFY(FormMain->TimerGetInfoNetwork.isActive());
        QVERIFY(!FormMain->TimerProcessando.isActive());
    }

    void handOverShowsTheMainWindowAndHidesTheSplash()
    {
        HandOver();
        QVERIFY(!FormBrowser); // freed, and the global reference cleared
        QCOMPARE(app->MainForm(), FormMain);
        QVERIFY(!FormSplash->Visible()); // hidden, not destroyed
        QVERIFY(app->Forms().contains(FormSplash));
        // Its window is freed, and built again, hidden, when it is asked for.
        QVERIFY(!FormSplash->WindowReady());
        QCOMPARE(FormSplash->Window()->title(), QStringLiteral("Quillmar"));
        QVERIFY(!FormSplash->Visible());
        QVERIFY(!app->Terminated());
        QCOMPARE(FormMain->Window()->title(), QStringLiteral("Varnhold Tools"));
        QCOMPARE(FormMain->Window()->size(), QSize(1024, 690));
        // The home picture is asked for at the size the picture provider
        // decoded it at: the size it is drawn at, less any message docked
        // below the pages.
        const QQuickItem *picture = Item(FormMain, "Rectangle2");
        const QSize asked = picture->property("sourceSize").toSize();
        const qreal ratio = FormMain->Window()->devicePixelRatio();
        QCOMPARE(QSize(qRound(asked.width() * ratio), qRound(asked.height() * ratio)),
                 TPictureProvider::HomePictureSize(ratio));
        QCOMPARE(asked.width(), qRound(picture->width()));
        QCOMPARE(asked.height(), qRound(picture->height() + Item(FormMain, "BottomDock")->height()));
        const QRect screen = FormMain->Window()->screen()->availableGeometry();
        const QPoint centre = FormMain->Window()->geometry().center();
        QVERIFY2((centre - screen.center()).manhattanLength() <= 4, "main window centred on the screen");
        QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabHome));
        QCOMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabInfo));
        QVERIFY(!FormMain->FProcessing);
    }

    // The pages behind the home page are left out of the main window's first
    // frame and built after it without being asked for; a page asked for
    // before that is there at once.
    void hiddenPagesAreBuiltAfterTheFirstFrame()
    {
        StartProgram();
        const auto pageOf = [](const char *name) -> QObject * {
            QQuickItem *slot = FormMain->Window()->findChild<QQuickItem *>(QLatin1String(name));
            return slot ? slot->property("item").value<QObject *>() : nullptr;
        };
        bool framed = false;
        QObject *atFirstFrame = nullptr;
        connect(FormMain, &TForm::frameShown, this, [&] {
            framed = true;
            atFirstFrame = pageOf("TabNetwork");
        });
        QTRY_VERIFY_WITH_TIMEOUT(framed, 15000);
        QVERIFY(!atFirstFrame);
        QTRY_VERIFY(pageOf("TabNetwork") && pageOf("TabSpeedTest"));
        QVERIFY(Item(FormMain, "MemoResultCMD"));

        // A page asked for while the pages are being built in the background
        // is there before its slide starts.
        cleanup();
        StartProgram();
        bool building = false;
        bool thereWhenSlid = false;
        connect(FormMain, &TFormMain::tabSlideRequested, this, [&] { thereWhenSlid = pageOf("TabSpeedTest"); });
        connect(FormMain, &TForm::frameShown, this, [&] {
            building = !pageOf("TabSpeedTest");
            FormMain->SetActiveTabWithTransition(TFormMain::TabSpeedTest);
        });
        QTRY_COMPARE_WITH_TIMEOUT(FormMain->TabConIndex(), int(TFormMain::TabSpeedTest), 15000);
        QTRY_VERIFY(!FormMain->Sliding());
        QVERIFY(building);
        QVERIFY(thereWhenSlid);
        QQuickItem *page = FormMain->Window()->findChild<QQuickItem *>(QStringLiteral("TabSpeedTest"));
        QVERIFY(pageOf("TabSpeedTest") && page->isVisible());
        QCOMPARE(page->x(), 0.0);
    }

    void closingWindowsByRole()
    {
        HandOver();
        // Closing a window that is not the main window only hides it.
        FormSplash->Window()->close();
        QVERIFY(!app->Terminated());
        QVERIFY(app->Forms().contains(FormSplash));
        // The system close of the main window ends the program.
        FormMain->Window()->close();
        QVERIFY(app->Terminated());
    }

    void closingTheSplashBeforeTheHandOverEndsTheProgram()
    {
        StartProgram();
        FormSplash->Window()->close();
        QVERIFY(app->Terminated());
    }

    void closeIconTerminatesAtOnce()
    {
        HandOver();
        FormMain->SkSvgCloseSistemClick();
        QVERIFY(app->Terminated());
    }

    // After Tab the entry shows its focus mark; once the user goes on with
    // the mouse it shows none, though the entry keeps the focus, so it never
    // reads as the current page.
    void focusMarkOnlyWhileTheKeyboardIsInUse()
    {
        HandOver();
        QQuickWindow *window = FormMain->Window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        // Minimise, maximise, close, then the first menu entry.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *home = Item(FormMain, "BtnHome");
        QTRY_VERIFY(home->hasActiveFocus());
        QVERIFY(home->property("focusMark").toBool());

        QQuickItem *picture = Item(FormMain, "Rectangle2");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, picture->mapToScene(QPointF(40, 40)).toPoint());
        QVERIFY(home->hasActiveFocus());
        QVERIFY(!home->property("focusMark").toBool());
        FormMain->BtnOutrosTestesClick();
        QTRY_COMPARE(FormMain->TabConIndex(), int(TFormMain::TabNetwork));
        QVERIFY(!home->property("focusMark").toBool());

        // Back on the keyboard, the next entry shows it. Other test programs
        // share the display and may have taken the activation meanwhile.
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *next = Item(FormMain, "BtnTesteVelocidade");
        QTRY_VERIFY(next->hasActiveFocus());
        QVERIFY(next->property("focusMark").toBool());
    }

    // Text is smoothed in greyscale: black text on white has no coloured
    // fringes.
    void textIsSmoothedInGreyscale()
    {
        HandOver();
        QQuickItem *entry = Item(FormMain, "BtnAjustes");
        QQuickItem *label = nullptr;
        for (QQuickItem *child : entry->findChildren<QQuickItem *>())
            if (child->property("text").toString() == QLatin1String("Ajustes"))
                label = child;
        QVERIFY(label);
        QTest::qWait(100);
        const QImage shot = FormMain->Window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = FormMain->Window()->effectiveDevicePixelRatio();
        const QRectF box = label->mapRectToScene(QRectF(0, 0, label->property("contentWidth").toReal(), label->height()));
        const QRect pixels(QPointF(box.topLeft() * dpr).toPoint(), QPointF(box.bottomRight() * dpr).toPoint());
        int inked = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                const int spread = qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) - qMin(qMin(qRed(p), qGreen(p)), qBlue(p));
                QVERIFY2(spread <= 4, qPrintable(QStringLiteral("coloured pixel #%1 at %2,%3")
                                                     .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(x).arg(y)));
                inked += qGray(p) < 128;
            }
        QVERIFY(inked > 20);
    }

    // The maximise command toggles the window's state, the controller's
    // property and the command's accessible name follow it, and the restore
    // gives the window back its geometry. The maximised size is the window
    // manager's business and a bare X server has none, so it is not asserted
    // here; the screenshot run shows the maximised layout.
    void maximiseCommandTogglesTheState()
    {
        HandOver();
        const QRect normal = FormMain->Window()->geometry();
        QSignalSpy changed(FormMain, &TFormMain::maximizedChanged);
        QQuickItem *command = Item(FormMain, "SkSvgFormResize");
        QVERIFY(command);
        QCOMPARE(command->property("accessibleName").toString(), QStringLiteral("Maximizar"));
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(FormMain->Maximized());
        QVERIFY(FormMain->Window()->windowStates() & Qt::WindowMaximized);
        QCOMPARE(command->property("accessibleName").toString(), QStringLiteral("Restaurar"));
        QVERIFY(!changed.isEmpty());
        FormMain->SkSvgFormResizeClick();
        QTRY_VERIFY(!FormMain->Maximized());
        QVERIFY(!(FormMain->Window()->windowStates() & Qt::WindowMaximized));
        QCOMPARE(command->property("accessibleName").toString(), QStringLiteral("Maximizar"));
        QTRY_COMPARE(FormMain->Window()->geometry(), normal);
    }

    // Every shadow of a rounded shape has the shape's corners.
    void shadowsHaveTheirShapesCorners()
    {
        HandOver();
        int rounded = 0;
        for (TForm *form : {static_cast<TForm *>(FormMain), static_cast<TForm *>(FormWidgets)}) {
            for (SoftShadow *shadow : form->Window()->findChildren<SoftShadow *>()) {
                const qreal radius = shadow->source() ? shadow->source()->property("radius").toReal() : 0;
                if (radius > 0) {
                    ++rounded;
                    QCOMPARE(shadow->cornerRadius(), radius);
                }
            }
        }
        QVERIFY(rounded > 0);
    }

    void sideMenuPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<bool>("clearsPanel");
        QTest::newRow("Início") << "BtnHome" << int(TFormMain::TabHome) << int(TFormMain::TabInfo) << false;
        QTest::newRow("Teste Internet") << "BtnTesteVelocidade" << int(TFormMain::TabSpeedTest) << int(TFormMain::TabInfo) << false;
        QTest::newRow("Informações de rede") << "BtnInfosRede" << int(TFormMain::TabNetwork) << int(TFormMain::TabInfo) << false;
        QTest::newRow("Outros Testes") << "BtnOutrosTestes" << int(TFormMain::TabNetwork) << int(TFormMain::TabOutrosTestes) << true;
        QTest::newRow("Ajustes") << "BtnAjustes" << int(TFormMain::TabNetwork) << int(TFormMain::TabAjustes) << true;
    }
    void sideMenuPages()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(bool, clearsPanel);
        HandOver();
        FormMain->MemoResultCMD()->Append(QStringLiteral("earlier output"));
        // Clicked through the window, like a user.
        QQuickItem *btn = Item(FormMain, button.toLatin1().constData());
        QVERIFY(btn);
        QVERIFY(QMetaObject::invokeMethod(btn, "clicked"));
        QTRY_COMPARE(FormMain->TabConIndex(), page);
        QTRY_VERIFY(!FormMain->Sliding());
        QCOMPARE(FormMain->TabConSubMenuIndex(), subPage);
        QCOMPARE(FormMain->MemoResultCMD()->Lines().isEmpty(), clearsPanel);
        // The page shown is the one the control says, in place.
        const char *names[] = {"TabHome", "TabSpeedTest", "TabNetwork"};
        for (int i = 0; i < 3; ++i) {
            QQuickItem *p = Item(FormMain, names[i]);
            QCOMPARE(p->isVisible(), i == page);
        }
        QCOMPARE(Item(FormMain, names[page])->x(), 0.0);
    }

    void slideWaitsAndKeepsHandlingMessages()
    {
        TFormMain::SetSlideDuration(400);
        HandOver();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        FormMain->BtnOutrosTestesClick();
        TFormMain::SetSlideDuration(60);
        // The handler returned only once the slide had ended ...
        QVERIFY(!Item(FormMain, "TabHome")->isVisible());
        QCOMPARE(Item(FormMain, "TabNetwork")->x(), 0.0);
        // ... and the timers kept ticking meanwhile.
        QVERIFY(ticks >= 2);
        QCOMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabOutrosTestes));
    }

    // Half-way through a slide both pages show, side by side one page width
    // apart: going to a later page the old one leaves to the left and the new
    // one comes in from the right; going back, the other way round.
    void slideMiddle_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("outgoing");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<int>("sense"); // -1: towards the left
        QTest::newRow("to a later page") << "" << "BtnInfosRede" << "TabHome" << "TabNetwork" << -1;
        QTest::newRow("to an earlier page") << "BtnInfosRede" << "BtnTesteVelocidade" << "TabNetwork" << "TabSpeedTest" << 1;
    }
    void slideMiddle()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(QString, outgoing);
        QFETCH(QString, incoming);
        QFETCH(int, sense);
        TFormMain::SetSlideDuration(1200);
        HandOver();
        TFormMain::SetSlideDuration(60);
        if (!before.isEmpty()) {
            QVERIFY(QMetaObject::invokeMethod(Item(FormMain, before.toLatin1().constData()), "clicked"));
            QTRY_VERIFY(!FormMain->Sliding());
        }
        QQuickItem *out = Item(FormMain, outgoing.toLatin1().constData());
        QQuickItem *in = Item(FormMain, incoming.toLatin1().constData());
        const qreal width = Item(FormMain, "TabCon")->width();
        QList<QPair<qreal, qreal>> samples; // (outgoing x, incoming x) mid-slide
        bool bothShown = true;
        auto sample = [&] {
            bothShown = bothShown && out->isVisible() && in->isVisible();
            samples.append({out->x(), in->x()});
        };
        // Sampled once the slide has visibly started, and again a little
        // later, so a slow machine only shifts when the samples are taken.
        QTimer poll;
        QElapsedTimer sinceStart;
        QObject::connect(&poll, &QTimer::timeout, FormMain, [&] {
            if (!sinceStart.isValid()) {
                if (in->isVisible() && in->x() != 0 && std::abs(in->x()) < width - 1) {
                    sinceStart.start();
                    sample();
                }
            } else if (samples.size() == 1 && sinceStart.elapsed() >= 200) {
                sample();
                poll.stop();
            }
        });
        poll.start(10);
        QVERIFY(QMetaObject::invokeMethod(Item(FormMain, button.toLatin1().constData()), "clicked"));
        QTRY_VERIFY(!FormMain->Sliding());
        QCOMPARE(samples.size(), 2);
        QVERIFY2(bothShown, "both pages show during the slide");
        for (const auto &[outX, inX] : samples) {
            // Part-way, one page width apart, the outgoing one on the side it leaves by.
            QVERIFY2(std::abs(outX) > 0 && std::abs(outX) < width, qPrintable(QString::number(outX)));
            QCOMPARE(sense < 0 ? outX < 0 : outX > 0, true);
            QCOMPARE(qRound(inX - outX), qRound(-sense * width));
        }
        // Both move in the slide's sense.
        QVERIFY(sense * (samples[1].first - samples[0].first) > 0);
        QVERIFY(sense * (samples[1].second - samples[0].second) > 0);
        // At the end only the new page shows, in place.
        QVERIFY(!out->isVisible());
        QVERIFY(in->isVisible());
        QCOMPARE(in->x(), 0.0);
    }

    // Another entry clicked while a slide runs changes no page, but still
    // selects its sub-page and clears the panel.
    void clickDuringARunningSlide()
    {
        TFormMain::SetSlideDuration(400);
        HandOver();
        FormMain->MemoResultCMD()->Append(QStringLiteral("output"));
        bool innerRan = false;
        QTimer::singleShot(100, FormMain, [&] {
            QVERIFY(FormMain->Sliding());
            FormMain->BtnAjustesClick();
            innerRan = true;
        });
        FormMain->BtnTesteVelocidadeClick();
        TFormMain::SetSlideDuration(60);
        QVERIFY(innerRan);
        QTRY_VERIFY(!FormMain->Sliding());
        QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabSpeedTest));
        QVERIFY(Item(FormMain, "TabSpeedTest")->isVisible());
        QVERIFY(!Item(FormMain, "TabNetwork")->isVisible());
        QCOMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabAjustes));
        QVERIFY(FormMain->MemoResultCMD()->Lines().isEmpty());
    }

    void samePageAgainStillSelectsSubPageAndClears()
    {
        HandOver();
        FormMain->BtnAjustesClick();
        QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabNetwork));
        FormMain->MemoResultCMD()->Append(QStringLiteral("output"));
        FormMain->BtnInfosRedeClick();
        QCOMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabInfo));
        QCOMPARE(FormMain->MemoResultCMD()->Lines(), QStringList{"output"});
        FormMain->BtnOutrosTestesClick();
        QCOMPARE(FormMain->TabConSubMenuIndex(), int(TFormMain::TabOutrosTestes));
        QVERIFY(FormMain->MemoResultCMD()->Lines().isEmpty());
    }

    void links_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("opensSetting"); // otherwise the installed pages
        QTest::newRow("https address") << "https://help.example.test/base/quillmar-manual/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file address refused") << "file:///etc/passwd" << false;
        QTest::newRow("plain http refused") << "http://help.example.test/" << false;
        QTest::newRow("custom scheme refused") << "javascript:alert(1)" << false;
    }
    void links()
    {
        QFETCH(QString, setting);
        QFETCH(bool, opensSetting);
        qputenv("QUILLMAR_HELP_URL", setting.toUtf8());
        qputenv("QUILLMAR_SITE_URL", setting.toUtf8());
        HandOver();
        QList<QUrl> opened;
        ShellOpen::SetHandler([&](const QUrl &u) { opened << u; });
        FormMain->BtnHelpClick();
        FormMain->SpeedButton1Click();
        QCOMPARE(opened.size(), 2);
        if (opensSetting) {
            QCOMPARE(opened[0].toString(), setting);
            QCOMPARE(opened[1].toString(), setting);
            return;
        }
        // The pages installed beside the program (the build tree mirrors an installation).
        QVERIFY2(opened[0].isLocalFile() && opened[0].path().endsWith("/manual/index.html"), qPrintable(opened[0].toString()));
        QVERIFY2(opened[1].isLocalFile() && opened[1].path().endsWith("/about/index.html"), qPrintable(opened[1].toString()));
        QVERIFY(QFile::exists(opened[0].toLocalFile()));
        QVERIFY(QFile::exists(opened[1].toLocalFile()));
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("adds the stop") << "Serviço de área de transferência não disponível" << "Serviço de área de transferência não disponível.";
        QTest::newRow("keeps an existing stop") << "Done." << "Done.";
        QTest::newRow("after !") << "Aguarde!!" << "Aguarde!!";
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::ErrorBoxText(message), shown);
    }

    void escapingErrorsReachTheErrorBox()
    {
        StartProgram();
        TApplication::Guard([] { throw std::runtime_error("Access denied"); });
        QCOMPARE(errors, QStringList{"Access denied."});
    }

    void synchronizeRunsOnTheUiThreadAndWaits()
    {
        StartProgram();
        QThread *uiThread = QThread::currentThread();
        QThread *ranOn = nullptr;
        bool finishedBeforeReturn = false;
        std::atomic<bool> done{false};
        QThread *worker = QThread::create([&] {
            bool ran = false;
            Application->Synchronize([&] {
                ranOn = QThread::currentThread();
                ran = true;
            });
            finishedBeforeReturn = ran;
            done = true;
        });
        worker->start();
        QTRY_VERIFY(done.load());
        worker->wait();
        delete worker;
        QCOMPARE(ranOn, uiThread);
        QVERIFY(finishedBeforeReturn);
    }

    void targetHostMustBeAPlainName_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("used");
        QTest::newRow("host") << "example.org" << "example.org";
        QTest::newRow("single label") << "localhost" << "localhost";
        QTest::newRow("option") << "-oProxyCommand=x" << "amazon.com";
        QTest::newRow("two words") << "example.org -c 100000" << "amazon.com";
        QTest::newRow("shell") << "a.com;reboot" << "amazon.com";
        QTest::newRow("trailing hyphen") << "bad-.com" << "amazon.com";
        QTest::newRow("empty") << "" << "amazon.com";
    }
    void targetHostMustBeAPlainName()
    {
        QFETCH(QString, value);
        QFETCH(QString, used);
        qputenv("QUILLMAR_TARGET_HOST", value.toUtf8());
        QCOMPARE(Settings::TargetHost(), used);
        qunsetenv("QUILLMAR_TARGET_HOST");
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
