#include "speedtest/SpeedTest.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Markup shaped like the speed-test page once it has measured.
QString Page(const QString &upload, const QString &download, const QString &latency = QStringLiteral("12"),
             const QString &provider = QStringLiteral("Acme Telecom"),
             const QString &ip = QStringLiteral("203.0.113.7"))
{
    return QStringLiteral("<html><body><div class=\"speed-results-container\">"
                          "<div id=\"speed-value\">%2</div>"
                          "<div id=\"upload-value\">%1</div>"
                          "<span id=\"bufferbloat-value\">%3</span></div>"
                          "<div class=\"info\"><span id=\"user-isp\">%4</span>"
                          "<span id=\"user-ip\">%5</span>"
                          "<span id=\"user-location\">Recife, BR</span>"
                          "<span id=\"server-locations\">Fortaleza, BR | Sao Paulo, BR</span></div>"
                          "</body></html>")
        .arg(upload, download, latency, provider, ip);
}

TSpeedTestData Record(const QString &upload, const QString &download, const QString &latency, const QString &provider,
                      const QString &ip, const QString &location, const QString &servers)
{
    return TSpeedTestData{upload, download, latency, provider, ip, location, servers};
}

const QString U = QStringLiteral("Unknown");
const QString Location = QStringLiteral("Recife, BR");
const QString Servers = QStringLiteral("Fortaleza, BR | Sao Paulo, BR");

// A record whose seven fields all carry the same serial number.
TSpeedTestData Numbered(int n)
{
    const QString s = QString::number(n);
    return TSpeedTestData{s + "u", s + "d", s + "l", s + "p", s + "i", s + "o", s + "s"};
}

int SerialOf(const TSpeedTestData &data)
{
    if (data == TSpeedTestData{})
        return 0;
    const QString s = data.UploadValue.chopped(1);
    return data == Numbered(s.toInt()) ? s.toInt() : -1;
}

} // namespace

class TestExtraction : public QObject
{
    Q_OBJECT

private slots:
    void extraction_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<TSpeedTestData>("expected");

        QTest::newRow("empty input") << QString() << Record(U, U, U, U, U, U, U);
        QTest::newRow("no speed elements")
            << QStringLiteral("<html><body><p>Carregando</p></body></html>") << Record(U, U, U, U, U, U, U);
        QTest::newRow("full page") << Page("38", "412", "9")
                                   << Record("38", "412", "9", "Acme Telecom", "203.0.113.7", Location, Servers);

        // Upload of exactly "0": a fortieth of the download, halves to even.
        QTest::newRow("estimate 100 -> 2 (2.5)")
            << Page("0", "100") << Record("2", "100", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate 140 -> 4 (3.5)")
            << Page("0", "140") << Record("4", "140", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate 60 -> 2 (1.5)")
            << Page("0", "60") << Record("2", "60", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate 20 -> 0 (0.5)")
            << Page("0", "20") << Record("0", "20", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate 39 -> 1 (0.975)")
            << Page("0", "39") << Record("1", "39", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate 61 -> 2 (1.525)")
            << Page("0", "61") << Record("2", "61", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate from 0100 -> 2")
            << Page("0", "0100") << Record("2", "0100", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate at int32 max")
            << Page("0", "2147483647")
            << Record("53687091", "2147483647", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate past int32 counts 0")
            << Page("0", "2147483648")
            << Record("0", "2147483648", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate without download element")
            << QStringLiteral("<p id=\"upload-value\">0</p>") << Record("0", U, U, U, U, U, U);
        QTest::newRow("upload 00 is not 0")
            << Page("00", "100") << Record("00", "100", "12", "Acme Telecom", "203.0.113.7", Location, Servers);

        QTest::newRow("empty provider stays empty, empty IP is Unknown")
            << Page("5", "50", "7", "", "") << Record("5", "50", "7", "", U, Location, Servers);
        QTest::newRow("download id followed by another attribute")
            << Page("5", "50").replace("id=\"speed-value\">", "id=\"speed-value\" class=\"x\">")
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("decimal download")
            << Page("5", "1.5") << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("download with a leading blank")
            << Page("5", " 100") << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("download in a nested tag")
            << Page("5", "<b>100</b>") << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("non-ASCII digits are not digits")
            << Page("5", QStringLiteral("\u0661\u0660\u0660"))
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("single-quoted id") << Page("5", "50").replace("id=\"user-ip\"", "id='user-ip'")
                                          << Record("5", "50", "12", "Acme Telecom", U, Location, Servers);
        QTest::newRow("case matters") << Page("5", "50").replace("id=\"bufferbloat-value\"", "ID=\"bufferbloat-value\"")
                                      << Record("5", "50", U, "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("duplicate id: the first wins")
            << QStringLiteral("<b id=\"speed-value\">70</b><b id=\"speed-value\">900</b><i "
                              "id=\"user-ip\">10.0.0.1</i><i id=\"user-ip\">10.0.0.2</i>")
            << Record(U, "70", U, U, "10.0.0.1", U, U);
        QTest::newRow("first occurrence that matches wins")
            << QStringLiteral("<b id=\"speed-value\">1.5</b><b id=\"speed-value\">900</b>")
            << Record(U, "900", U, U, U, U, U);
        QTest::newRow("character reference stays undecoded")
            << Page("5", "50", "7", "Tele &amp; Cabo S/A")
            << Record("5", "50", "7", "Tele &amp; Cabo S/A", "203.0.113.7", Location, Servers);
        QTest::newRow("blanks around the IP are kept")
            << Page("5", "50", "7", "Acme", "  203.0.113.7 ")
            << Record("5", "50", "7", "Acme", "  203.0.113.7 ", Location, Servers);
        QTest::newRow("line breaks inside a text value are kept")
            << QStringLiteral("<span id=\"user-location\">\n  Recife,\r\n BR\n</span>")
            << Record(U, U, U, U, U, "\n  Recife,\r\n BR\n", U);
        QTest::newRow("value without a closing tag")
            << QStringLiteral("<span id=\"user-ip\">203.0.113.7") << Record(U, U, U, U, U, U, U);
        // A page's script can leave an unpaired surrogate in its text.
        QTest::newRow("unpaired surrogate elsewhere in the page")
            << QString(QChar(0xD800)) + Page("38", "412", "9")
            << Record("38", "412", "9", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("unpaired surrogate inside a value is kept")
            << Page("5", "50", "7", QStringLiteral("Acme ") + QChar(0xDC00) + QStringLiteral(" Telecom"))
            << Record("5", "50", "7", QStringLiteral("Acme ") + QChar(0xDC00) + QStringLiteral(" Telecom"),
                      "203.0.113.7", Location, Servers);
        QTest::newRow("unpaired surrogate is not a digit")
            << Page("5", QStringLiteral("1") + QChar(0xD800) + QStringLiteral("0"))
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
    }

    void extraction()
    {
        QFETCH(QString, html);
        QFETCH(TSpeedTestData, expected);
        const TSpeedTestData actual = TSpeedTest::ExtractSpeedTestData(html);
        QCOMPARE(actual.UploadValue, expected.UploadValue);
        QCOMPARE(actual.DownloadValue, expected.DownloadValue);
        QCOMPARE(actual.Latency, expected.Latency);
        QCOMPARE(actual.Provider, expected.Provider);
        QCOMPARE(actual.UserIP, expected.UserIP);
        QCOMPARE(actual.UserLocation, expected.UserLocation);
        QCOMPARE(actual.ServerLocations, expected.ServerLocations);
    }

    void extractionStoresNothing()
    {
        const TSpeedTestData before = TSpeedTest::FSpeedTestData.load();
        TSpeedTest::ExtractSpeedTestData(Page("1", "2"));
        QCOMPARE(TSpeedTest::FSpeedTestData.load(), before);
    }

    void savedPageFixture()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/measured.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(QString::fromUtf8(file.readAll()));
        QCOMPARE(data, Record("2", "95", "18", "Vivo Fibra &amp; Cia", "198.51.100.23", "Campinas, BR",
                              "Sao Paulo, BR | Rio de Janeiro, BR"));
    }

    void publishedRecordStartsEmptyAndIsReplacedWhole()
    {
        TPublishedSpeedTestData published;
        QCOMPARE(published.load(), TSpeedTestData{});
        QVERIFY(published->DownloadValue.isEmpty());
        const TSpeedTestData &before = published.load();
        published.store(Numbered(7));
        QCOMPARE(published.load(), Numbered(7));
        QCOMPARE(published->UserIP, QStringLiteral("7i"));
        // A reference taken earlier still reads the record it named.
        QCOMPARE(before, TSpeedTestData{});
    }

    // A reader polling while a writer publishes sees the empty record or one
    // whole record, never fields of two different ones.
    void readerNeverSeesAMixedRecord()
    {
        TPublishedSpeedTestData published;
        constexpr int Stores = 20000;
        std::atomic<bool> started{false};
        std::thread writer([&] {
            started = true;
            for (int n = 1; n <= Stores; ++n)
                published.store(Numbered(n));
        });
        while (!started) {
        }
        int lastSeen = 0;
        int reads = 0;
        for (;;) {
            const TSpeedTestData copy = published.load();
            const int serial = SerialOf(copy);
            QVERIFY2(serial >= 0, qPrintable(copy.UploadValue + ' ' + copy.DownloadValue + ' ' + copy.UserIP));
            QVERIFY2(serial >= lastSeen, "a reader went back to an older record");
            lastSeen = serial;
            ++reads;
            if (serial == Stores)
                break;
        }
        writer.join();
        QVERIFY(reads > 1);
    }

    void benchmarkExtractionOn5MBPage()
    {
        QString page;
        const QString filler =
            QStringLiteral("<div class=\"row\"><span class=\"cell\">lorem ipsum 1234</span></div>\n");
        page.reserve(5 * 1024 * 1024 + 1024);
        while (page.size() < 5 * 1024 * 1024)
            page += filler;
        page += Page("0", "100"); // worst case: every pattern scans to the end
        TSpeedTestData data;
        QBENCHMARK
        {
            data = TSpeedTest::ExtractSpeedTestData(page);
        }
        QCOMPARE(data.UploadValue, QStringLiteral("2"));
    }

    // The floor the extraction is compared with: one memchr pass over the
    // same text (UTF-16, so twice the bytes), looking for a byte it lacks.
    void benchmarkMemchrFloorOn5MBPage()
    {
        QString page;
        const QString filler =
            QStringLiteral("<div class=\"row\"><span class=\"cell\">lorem ipsum 1234</span></div>\n");
        while (page.size() < 5 * 1024 * 1024)
            page += filler;
        page += Page("0", "100");
        const void *found = nullptr;
        QBENCHMARK
        {
            found = std::memchr(page.constData(), 0x01, size_t(page.size()) * sizeof(QChar));
        }
        QVERIFY(found == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
