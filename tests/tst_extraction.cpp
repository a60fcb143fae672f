#include "speedtest/HtmlEntities.h"
#include "speedtest/SpeedTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// The seven patterns, each searched for on its own in the whole text, as
// the measurement is defined; the extraction must give the same record.
TSpeedTestData ReferenceExtraction(const QString &html)
{
    const auto capture = [&html](const char *pattern, bool mayBeEmpty) {
        const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(html);
        if (!match.hasMatch() || (!mayBeEmpty && match.captured(1).isEmpty()))
            return QStringLiteral("Unknown");
        return match.captured(1);
    };
    TSpeedTestData data{
        capture(R"(id="upload-value">(\d+)<)", false),      capture(R"(id="speed-value">(\d+)<)", false),
        capture(R"(id="bufferbloat-value">(\d+)<)", false), capture(R"(id="user-isp">([^<]*)<)", true),
        capture(R"(id="user-ip">([^<]+)<)", false),         capture(R"(id="user-location">([^<]+)<)", false),
        capture(R"(id="server-locations">([^<]+)<)", false)};
    for (QString *text : {&data.Provider, &data.UserIP, &data.UserLocation, &data.ServerLocations})
        if (*text != QLatin1String("Unknown"))
            *text = DecodeHtmlEntities(*text);
    if (data.UploadValue == QLatin1String("0")) {
        bool ok = false;
        const int download = data.DownloadValue.toInt(&ok);
        // The default rounding mode goes to the even neighbour at halves.
        data.UploadValue = QString::number(qint64(std::nearbyint((ok ? download : 0) * 0.025)));
    }
    return data;
}

// The benchmark page: 5 Mi characters of markup with the seven elements at
// the end, so finding them means reading it all.
QString BenchmarkPage()
{
    QString page;
    const QString filler = QStringLiteral("<div class=\"row\"><span class=\"cell\">lorem ipsum 1234</span></div>\n");
    page.reserve(5 * 1024 * 1024 + 1024);
    while (page.size() < 5 * 1024 * 1024)
        page += filler;
    page += Page("0", "100");
    return page;
}

// Median wall time of one call, in milliseconds.
template <typename F> double MedianMs(int runs, F &&call)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
        // Text fields are decoded, figures are not: markup never reaches the screen.
        QTest::newRow("character references in the text fields are decoded")
            << QStringLiteral("<i id=\"user-isp\">Claro &amp; Cia Telecom</i><i id=\"user-ip\">&#49;0.8.8.8</i>"
                              "<i id=\"user-location\">S&atilde;o Jos&#xE9;, BR</i>"
                              "<i id=\"server-locations\">Bras&iacute;lia&nbsp;|&#x1F310;</i>")
            << Record(U, U, U, "Claro & Cia Telecom", "10.8.8.8", QStringLiteral("S\u00e3o Jos\u00e9, BR"),
                      QStringLiteral("Bras\u00edlia\u00a0|\U0001F310"));
        QTest::newRow("a reference is not a figure")
            << Page("0", "&#49;00") << Record("0", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("decoded once: an escaped reference shows as written")
            << Page("5", "50", "7", "A &amp;lt;b&amp;gt; B")
            << Record("5", "50", "7", "A &lt;b&gt; B", "203.0.113.7", Location, Servers);
        QTest::newRow("an id inside another field's text still counts")
            << QStringLiteral("<i id=\"user-ip\">id=\"speed-value\">70</i>")
            << Record(U, "70", U, U, "id=\"speed-value\">70", U, U);
        // A stray half of a character must not hide the reading; it shows as U+FFFD.
        QTest::newRow("lone surrogates") << Page("5", "50", "7",
                                                 QStringLiteral("Acme ") + QChar(0xD800) + QStringLiteral(" Telecom")) +
                                                QChar(0xDC00)
                                         << Record("5", "50", "7", QStringLiteral("Acme \ufffd Telecom"), "203.0.113.7",
                                                   Location, Servers);
        QTest::newRow("lone high surrogate at the very end")
            << Page("5", "50") + QChar(0xD83D)
            << Record("5", "50", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("characters beyond the BMP are kept")
            << Page("5", "50", "7", QStringLiteral("Acme \U0001F680 Telecom"))
            << Record("5", "50", "7", QStringLiteral("Acme \U0001F680 Telecom"), "203.0.113.7", Location, Servers);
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
        // The value is still taken; the stray half of a character is shown
        // as the replacement character, never as malformed text.
        QTest::newRow("unpaired surrogate inside a value is replaced")
            << Page("5", "50", "7", QStringLiteral("Acme ") + QChar(0xDC00) + QStringLiteral(" Telecom"))
            << Record("5", "50", "7", QStringLiteral("Acme ") + QChar(QChar::ReplacementCharacter) + QStringLiteral(" Telecom"),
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
        const TSpeedTestData before = TSpeedTest::FSpeedTestData;
        TSpeedTest::ExtractSpeedTestData(Page("1", "2"));
        QCOMPARE(TSpeedTest::FSpeedTestData, before);
    }

    void savedPageFixture()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/measured.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(QString::fromUtf8(file.readAll()));
        TSpeedTestData expected = Record("2", "95", "18", "Vivo Fibra & Cia", "198.51.100.23", "Campinas, BR",
                                         "Sao Paulo, BR | Rio de Janeiro, BR");
        expected.Final = true; // the page had finished: its figure's container says "succeeded"
        QCOMPARE(data, expected);
    }

    // Whether the figures were final at the read-out: the download figure's
    // container carries the "succeeded" class once the page is done.
    void completionMark_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("final");
        const auto fixture = [](const char *name) {
            QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTest::newRow("finished page") << fixture("measured.html") << true;
        QTest::newRow("page still measuring") << fixture("live.html") << false;
        QTest::newRow("page counting up") << fixture("counting.html") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("container done")
            << QStringLiteral("<div class=\"speed-results-container succeeded\"><div id=\"speed-value\">9</div></div>")
            << true;
        QTest::newRow("classes in another order, other blanks")
            << QStringLiteral("<div data-x=\"1\"\n class=\"succeeded\tspeed-results-container big\">") << true;
        QTest::newRow("on the figure itself")
            << QStringLiteral("<div class=\"value succeeded\" id=\"speed-value\">9</div>") << true;
        QTest::newRow("another element finished")
            << QStringLiteral("<div class=\"upload-container succeeded\"></div>"
                              "<div class=\"speed-results-container\"><div id=\"speed-value\">9</div></div>")
            << false;
        QTest::newRow("a longer class name is not the class")
            << QStringLiteral("<div class=\"speed-results-container succeeded-soon\">") << false;
        QTest::newRow("in the text, not a class")
            << QStringLiteral("<p>speed-results-container succeeded</p><div class=\"speed-results-container\">") << false;
        QTest::newRow("in a closing tag") << QStringLiteral("</div class=\"speed-results-container succeeded\">")
                                          << false;
        QTest::newRow("tag never closed") << QStringLiteral("<div class=\"speed-results-container succeeded\"")
                                          << false;
    }
    void completionMark()
    {
        QFETCH(QString, html);
        QFETCH(bool, final);
        QVERIFY(!html.isNull() || QTest::currentDataTag() == QLatin1String("empty"));
        QCOMPARE(TSpeedTest::ExtractSpeedTestData(html).Final, final);
    }

    // Pages made of the pieces the patterns care about, in random order: ids
    // inside values, values cut short, ids twice, references.
    void sameRecordAsTheSevenPatterns()
    {
        QStringList pieces{"id=\"",
                           "\">",
                           "\"",
                           ">",
                           "<",
                           "</b>",
                           "<b ",
                           "upload-value",
                           "speed-value",
                           "bufferbloat-value",
                           "user-isp",
                           "user-ip",
                           "user-location",
                           "server-locations",
                           "upload-valu",
                           "0",
                           "7",
                           "12",
                           "40",
                           "2147483648",
                           "x",
                           " ",
                           "\n",
                           "-",
                           "&amp;",
                           "&#49;",
                           "&lt",
                           QStringLiteral("\u00e9"),
                           QStringLiteral("\U0001F680")};
        for (const char *id : {"upload-value", "speed-value", "bufferbloat-value", "user-isp", "user-ip",
                               "user-location", "server-locations"})
            pieces << QStringLiteral("id=\"%1\">").arg(QLatin1String(id));
        QRandomGenerator random(20240611);
        for (int round = 0; round < 4000; ++round) {
            QString page;
            const int count = int(random.bounded(60));
            for (int i = 0; i < count; ++i)
                page += pieces[int(random.bounded(pieces.size()))];
            const TSpeedTestData expected = ReferenceExtraction(page);
            const TSpeedTestData actual = TSpeedTest::ExtractSpeedTestData(page);
            if (!(actual == expected))
                QFAIL(qPrintable(QStringLiteral("differs on: ") + page));
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no reference") << QStringLiteral("Acme Telecom") << QStringLiteral("Acme Telecom");
        QTest::newRow("the five of markup") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;") << QStringLiteral("&<>\"'");
        QTest::newRow("accents") << QStringLiteral("Jo&atilde;o &Ccedil;&eacute;u")
                                 << QStringLiteral("Jo\u00e3o \u00c7\u00e9u");
        QTest::newRow("two code points") << QStringLiteral("&NotEqualTilde;") << QStringLiteral("\u2242\u0338");
        QTest::newRow("beyond the BMP") << QStringLiteral("&fopf;&#x1F600;&#128512;")
                                        << QStringLiteral("\U0001D557\U0001F600\U0001F600");
        QTest::newRow("names are case-sensitive") << QStringLiteral("&AMP;&Amp;") << QStringLiteral("&&Amp;");
        QTest::newRow("legacy name without ;")
            << QStringLiteral("Tele &amp Cabo &copy2024") << QStringLiteral("Tele & Cabo \u00a92024");
        QTest::newRow("longest legacy prefix")
            << QStringLiteral("&notit; &notin;") << QStringLiteral("\u00acit; \u2209");
        QTest::newRow("unknown names stay") << QStringLiteral("&foo; &ampx; &;") << QStringLiteral("&foo; &x; &;");
        QTest::newRow("a name longer than any")
            << QStringLiteral("&%1;").arg(QString(40, u'a')) << QStringLiteral("&%1;").arg(QString(40, u'a'));
        QTest::newRow("lone ampersands") << QStringLiteral("a & b &") << QStringLiteral("a & b &");
        QTest::newRow("decimal and hex") << QStringLiteral("&#38;&#x26;&#X26;&#0038;") << QStringLiteral("&&&&");
        QTest::newRow("numeric without ;") << QStringLiteral("&#38 &#x41b") << QStringLiteral("& \u041b");
        QTest::newRow("numeric without digits") << QStringLiteral("&#; &#x; &#xg") << QStringLiteral("&#; &#x; &#xg");
        QTest::newRow("not characters become U+FFFD")
            << QStringLiteral("&#0;&#xD800;&#x110000;&#99999999999999999999999;")
            << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
        QTest::newRow("0x80-0x9F are Windows-1252")
            << QStringLiteral("&#x80;&#150;&#x9D;") << QStringLiteral("\u20ac\u2013\u009d");
        QTest::newRow("decoded once") << QStringLiteral("&amp;amp; &amp;#38;") << QStringLiteral("&amp; &#38;");
    }

    void decoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeHtmlEntities(text), expected);
    }

    void benchmarkExtractionOn5MBPage()
    {
        const QString page = BenchmarkPage();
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
        const QString page = BenchmarkPage();
        const void *found = nullptr;
        QBENCHMARK
        {
            found = std::memchr(page.constData(), 0x01, size_t(page.size()) * sizeof(QChar));
        }
        QVERIFY(found == nullptr);
    }

    // Both on the same page, medians of many runs, and their ratio: the
    // figure the README quotes.
    void benchmarkExtractionAgainstMemchrFloor()
    {
        const QString page = BenchmarkPage();
        TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(page); // compiles the pattern
        const void *found = nullptr;
        const double floorMs =
            MedianMs(301, [&] { found = std::memchr(page.constData(), 0x01, size_t(page.size()) * sizeof(QChar)); });
        const double extractionMs = MedianMs(51, [&] { data = TSpeedTest::ExtractSpeedTestData(page); });
        qInfo("extraction %.3f ms, memchr floor %.3f ms: %.1fx", extractionMs, floorMs, extractionMs / floorMs);
        QCOMPARE(data.UploadValue, QStringLiteral("2"));
        QVERIFY(found == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
