/*
 * Checks how speed-test page markup is turned into a TSpeedTestData record: the figures with their
 * units, both latencies, provider, IP, locations, the upload estimate and the completion marks.
 * Page and UnitPage build markup in two layouts, and Record builds the expected seven leading
 * fields. Data-driven rows compare fields one by one. figuresAndUnits and the random test also
 * compare the whole record with ReferenceExtraction, which runs each pattern on its own over the
 * text and takes the marks from CompletionMarkReference. The decoding rows call DecodeHtmlEntities
 * directly.
 */
#include "speedtest/HtmlEntities.h"
#include "speedtest/SpeedTest.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include "tools/CompletionMarkReference.h"

#include <cmath>

namespace {

// Markup shaped like the speed-test page once it has measured.
QString Page(const QString &upload, const QString &download, const QString &latency = QStringLiteral("12"),
             const QString &provider = QStringLiteral("Acme Telecom"),
             const QString &ip = QStringLiteral("203.0.113.7"))
{
    // %1 is the upload but is placed after the download element. The default latency goes into
    // bufferbloat-value, which the extraction reads as Latency. There is no latency-value element,
    // so UnloadedLatency stays Unknown. The multi-argument arg substitutes all markers in one
    // pass, so a value that itself contains "%1" is not substituted again.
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

// Only the first seven members are given, in the struct's order. Units, completion flags, the
// estimate flag and the unloaded latency get the type's defaults, so tests that compare whole
// records set those by hand.
TSpeedTestData Record(const QString &upload, const QString &download, const QString &latency, const QString &provider,
                      const QString &ip, const QString &location, const QString &servers)
{
    return TSpeedTestData{upload, download, latency, provider, ip, location, servers};
}

// "Unknown" is the text a field gets when its pattern finds nothing. Location and Servers equal
// the fixed spans that Page always writes.
const QString U = QStringLiteral("Unknown");
const QString Location = QStringLiteral("Recife, BR");
const QString Servers = QStringLiteral("Fortaleza, BR | Sao Paulo, BR");

// The upload estimate the plain way: the download in Mbps as a double, a
// fortieth of it, rounded half to even by the default rounding mode.
QString EstimateReference(const QString &figure, const QString &unit)
{
    // Only digits with at most one '.' or ',' followed by more digits are accepted. "Unknown",
    // "1." or ",5" give "0", as in the row with no download element.
    static const QRegularExpression shape(QStringLiteral(R"(^\d+(?:[.,]\d+)?$)"));
    if (!shape.match(figure).hasMatch())
        return QStringLiteral("0");
    double mbps = QString(figure).replace(u',', u'.').toDouble();
    // The figure is brought to Mbps: Gbps times 1000, Kbps divided by 1000, Bps divided by a
    // million. Any other unit is taken as already in Mbps.
    if (unit == QLatin1String("Gbps"))
        mbps *= 1000;
    else if (unit == QLatin1String("Kbps"))
        mbps /= 1e3;
    else if (unit == QLatin1String("Bps"))
        mbps /= 1e6;
    // Anything above the int32 maximum counts as 0. For example 2147484 Gbps is 2147484000 Mbps,
    // which gives 0, while 2147483.647 Gbps is exactly 2147483647 Mbps and passes.
    if (mbps > 2147483647.0)
        mbps = 0;
    // nearbyint follows the current rounding mode, which by default rounds halves to even. 100
    // gives 2.5 and then 2, 140 gives 3.5 and then 4, 100.5 gives 2.5125 and then 3, and
    // 2147483647 gives 53687091.175 and then 53687091. The clamp above keeps the value inside
    // qint64.
    return QString::number(qint64(std::nearbyint(mbps * 0.025)));
}

// Each pattern searched for on its own in the whole text, as the measurement
// is defined; a figure's unit is the first unit element after the figure's
// match, and the completion marks come from a walk over every tag. The
// extraction must give the same record.
TSpeedTestData ReferenceExtraction(const QString &html)
{
    // Each call builds its own regular expression and searches from `from` over the whole text. A
    // failed match, or an empty capture where mayBeEmpty is false, gives "Unknown". `end` is
    // written only on success, so it stays -1 when no figure was found.
    const auto capture = [&html](const char *pattern, bool mayBeEmpty, qsizetype from = 0,
                                 qsizetype *end = nullptr) {
        const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(html, from);
        if (!match.hasMatch() || (!mayBeEmpty && match.captured(1).isEmpty()))
            return QStringLiteral("Unknown");
        if (end)
            *end = match.capturedEnd(0);
        return match.captured(1);
    };
    // -1 marks a figure that was never matched. The unit lambda then returns an empty string,
    // which is the "" unit the rows expect beside an Unknown figure.
    qsizetype uploadEnd = -1, downloadEnd = -1;
    // Figure patterns need digits right after the ">" and a "<" right after them. So " 100",
    // "<b>100</b>" and "1.5.0" fail, and the search moves on to a later occurrence that matches.
    // Without UseUnicodePropertiesOption, \d matches only ASCII digits, as the Arabic-Indic row
    // expects. The initializer order must follow the struct: upload, download, bufferbloat as
    // Latency, provider, IP, location, servers.
    TSpeedTestData data{capture(R"(id="upload-value">(\d+(?:[.,]\d+)?)<)", false, 0, &uploadEnd),
                        capture(R"(id="speed-value">(\d+(?:[.,]\d+)?)<)", false, 0, &downloadEnd),
                        capture(R"(id="bufferbloat-value">(\d+)<)", false),
                        capture(R"(id="user-isp">([^<]*)<)", true),
                        capture(R"(id="user-ip">([^<]+)<)", false),
                        capture(R"(id="user-location">([^<]+)<)", false),
                        capture(R"(id="server-locations">([^<]+)<)", false)};
    // Only the four text fields are decoded, and only once after capture, so "A &amp;lt;b&amp;gt;
    // B" becomes "A &lt;b&gt; B". Figures are never decoded, and a field already "Unknown" is left
    // as it is.
    for (QString *text : {&data.Provider, &data.UserIP, &data.UserLocation, &data.ServerLocations})
        if (*text != QLatin1String("Unknown"))
            *text = DecodeHtmlEntities(*text);
    // The field is read apart from the initializer: Latency came from bufferbloat-value, and this
    // one comes from latency-value.
    data.UnloadedLatency = capture(R"(id="latency-value">(\d+)<)", false);
    // The unit search starts where the figure's match ended. A unit element placed before its
    // figure is never seen, and the first one after it counts even if the other figure lies in
    // between. The text is trimmed and must equal one of four names exactly. Otherwise, including
    // when no unit element follows, the unit is Mbps.
    const auto unit = [&](const char *pattern, qsizetype figureEnd) {
        if (figureEnd < 0)
            return QString();
        const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(html, figureEnd);
        const QString printed = match.captured(1).trimmed();
        for (const char *known : {"Bps", "Kbps", "Mbps", "Gbps"})
            if (printed == QLatin1String(known))
                return printed;
        return QStringLiteral("Mbps");
    };
    data.DownloadUnit = unit(R"(id="speed-units">([^<]*)<)", downloadEnd);
    data.UploadUnit = unit(R"(id="upload-units">([^<]*)<)", uploadEnd);
    // Only the exact text "0" means no upload measured. "00" and "0.0" stay as measured figures.
    // The estimate is worked out in Mbps, so the upload unit is forced to Mbps whatever the page
    // printed.
    if (data.UploadValue == QLatin1String("0")) {
        data.UploadValue = EstimateReference(data.DownloadValue, data.DownloadUnit);
        data.UploadUnit = QStringLiteral("Mbps");
        data.UploadEstimated = true;
    }
    // The completion marks come from a separate walk over the tags, not from the id patterns
    // above.
    const CompletionMarkReference::TMarks marks = CompletionMarkReference::Read(html);
    data.DownloadFinal = marks.Download;
    data.UploadFinal = marks.Upload;
    return data;
}

// Markup shaped like a real speed-test page: each figure followed by its
// unit element, the two latencies beside the upload.
QString UnitPage(const QString &download, const QString &downloadUnit, const QString &upload,
                 const QString &uploadUnit)
{
    // In the order of the page: the download figure, then its unit element, then latency-value 9
    // and bufferbloat-value 31, then the upload figure and its unit. So Latency reads 31 and
    // UnloadedLatency reads 9.
    return QStringLiteral("<div class=\"speed-results-container\"><div class=\"speed-container\">"
                          "<div id=\"speed-value\">%1</div>"
                          "<div class=\"speed-units-container\"><div id=\"speed-units\">%2</div></div></div>"
                          "<div class=\"extra-measurement-value-container\">"
                          "<span id=\"latency-value\">9</span><span id=\"bufferbloat-value\">31</span>"
                          "<span id=\"upload-value\">%3</span><span id=\"upload-units\">%4</span></div></div>")
        .arg(download, downloadUnit, upload, uploadUnit);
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

        // Null input: every pattern fails, so all seven fields are Unknown.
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
        // "0100" parses as 100 for the estimate of 2, but the download field keeps the text as
        // printed.
        QTest::newRow("estimate from 0100 -> 2")
            << Page("0", "0100") << Record("2", "0100", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("estimate at int32 max")
            << Page("0", "2147483647")
            << Record("53687091", "2147483647", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        // 2147483648 is one above the int32 maximum, so the estimate counts 0 instead of 53687091.
        QTest::newRow("estimate past int32 counts 0")
            << Page("0", "2147483648")
            << Record("0", "2147483648", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        // The upload "0" still triggers the estimate, but with no download figure the shape check
        // fails and the estimate is "0".
        QTest::newRow("estimate without download element")
            << QStringLiteral("<p id=\"upload-value\">0</p>") << Record("0", U, U, U, U, U, U);
        QTest::newRow("upload 00 is not 0")
            << Page("00", "100") << Record("00", "100", "12", "Acme Telecom", "203.0.113.7", Location, Servers);

        // The provider pattern accepts an empty capture, while the IP pattern needs at least one
        // character.
        QTest::newRow("empty provider stays empty, empty IP is Unknown")
            << Page("5", "50", "7", "", "") << Record("5", "50", "7", "", U, Location, Servers);
        // The extra attribute breaks the literal `id="speed-value">` that the pattern needs, so
        // the download is Unknown.
        QTest::newRow("download id followed by another attribute")
            << Page("5", "50").replace("id=\"speed-value\">", "id=\"speed-value\" class=\"x\">")
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        // Figures as real pages print them: one decimal separator.
        QTest::newRow("decimal download")
            << Page("5", "1.5") << Record("5", "1.5", "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("download with a leading blank")
            << Page("5", " 100") << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("download in a nested tag")
            << Page("5", "<b>100</b>") << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("non-ASCII digits are not digits")
            << Page("5", QStringLiteral("\u0661\u0660\u0660"))
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
        // Patterns are written with double quotes only, so a single-quoted id does not match.
        QTest::newRow("single-quoted id") << Page("5", "50").replace("id=\"user-ip\"", "id='user-ip'")
                                          << Record("5", "50", "12", "Acme Telecom", U, Location, Servers);
        QTest::newRow("case matters") << Page("5", "50").replace("id=\"bufferbloat-value\"", "ID=\"bufferbloat-value\"")
                                      << Record("5", "50", U, "Acme Telecom", "203.0.113.7", Location, Servers);
        QTest::newRow("duplicate id: the first wins")
            << QStringLiteral("<b id=\"speed-value\">70</b><b id=\"speed-value\">900</b><i "
                              "id=\"user-ip\">10.0.0.1</i><i id=\"user-ip\">10.0.0.2</i>")
            << Record(U, "70", U, U, "10.0.0.1", U, U);
        // The first occurrence fails the figure shape, so the search goes on and the second one
        // supplies 900.
        QTest::newRow("first occurrence that matches wins")
            << QStringLiteral("<b id=\"speed-value\">1.5.0</b><b id=\"speed-value\">900</b>")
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
        // Patterns ignore document structure. The id text inside the IP value is matched as a
        // download figure, and the IP capture keeps that text up to the next "<".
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
        // With no "<" after the value, the IP pattern cannot close, so every field is Unknown.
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
        // A surrogate between two digits breaks the digit run, so the download figure is Unknown.
        QTest::newRow("unpaired surrogate is not a digit")
            << Page("5", QStringLiteral("1") + QChar(0xD800) + QStringLiteral("0"))
            << Record("5", U, "12", "Acme Telecom", "203.0.113.7", Location, Servers);
    }

    // Only the seven fields that Record fills are compared here. Units, marks and the estimate
    // flag are checked in the tests further down.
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

    // Extraction must leave the stored TSpeedTestData::FSpeedTestData exactly as it was before the
    // call.
    void extractionStoresNothing()
    {
        const TSpeedTestData before = TSpeedTest::FSpeedTestData;
        TSpeedTest::ExtractSpeedTestData(Page("1", "2"));
        QCOMPARE(TSpeedTest::FSpeedTestData, before);
    }

    // A page saved after a measurement, read as UTF-8. Its provider holds a decoded ampersand and
    // its upload reads 0, so the estimate applies.
    void savedPageFixture()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/measured.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(QString::fromUtf8(file.readAll()));
        TSpeedTestData expected = Record("2", "95", "18", "Vivo Fibra & Cia", "198.51.100.23", "Campinas, BR",
                                         "Sao Paulo, BR | Rio de Janeiro, BR");
        expected.DownloadFinal = true; // the page had finished: its figure's container says "succeeded"
        expected.UploadEstimated = true; // its upload still reads 0
        expected.DownloadUnit = QStringLiteral("Mbps");
        expected.UploadUnit = QStringLiteral("Mbps");
        expected.UnloadedLatency = QStringLiteral("7");
        QCOMPARE(data, expected);
    }

    // Speed figures as real pages print them: the unit element after each
    // figure, decimals with either separator. The estimate is worked out from
    // the download in Mbps whatever unit the page printed.
    void figuresAndUnits_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("download"); // figure, unit
        QTest::addColumn<QStringList>("upload");   // figure, unit
        QTest::addColumn<bool>("estimated");

        QTest::newRow("870 Kbps / 350 Kbps") << UnitPage("870", "Kbps", "350", "Kbps") << QStringList{"870", "Kbps"}
                                             << QStringList{"350", "Kbps"} << false;
        QTest::newRow("7.5 Mbps") << UnitPage("7.5", "Mbps", "0.9", "Mbps") << QStringList{"7.5", "Mbps"}
                                  << QStringList{"0.9", "Mbps"} << false;
        QTest::newRow("7,5 Mbps") << UnitPage("7,5", "Mbps", "0,9", "Mbps") << QStringList{"7,5", "Mbps"}
                                  << QStringList{"0,9", "Mbps"} << false;
        QTest::newRow("1.2 Gbps / 940 Mbps") << UnitPage("1.2", "Gbps", "940", "Mbps") << QStringList{"1.2", "Gbps"}
                                             << QStringList{"940", "Mbps"} << false;
        QTest::newRow("1 Gbps") << UnitPage("1", "Gbps", "1", "Gbps") << QStringList{"1", "Gbps"}
                                << QStringList{"1", "Gbps"} << false;
        QTest::newRow("Bps") << UnitPage("950", "Bps", "120", "Bps") << QStringList{"950", "Bps"}
                             << QStringList{"120", "Bps"} << false;
        QTest::newRow("blanks around the unit")
            << UnitPage("870", "\n      Kbps\n    ", "350", " \tKbps ") << QStringList{"870", "Kbps"}
            << QStringList{"350", "Kbps"} << false;
        QTest::newRow("a unit of no known name is Mbps")
            << UnitPage("87", "Tbps", "35", "") << QStringList{"87", "Mbps"} << QStringList{"35", "Mbps"} << false;
        QTest::newRow("unit elements missing")
            << QStringLiteral("<div id=\"speed-value\">95</div><span id=\"upload-value\">38</span>")
            << QStringList{"95", "Mbps"} << QStringList{"38", "Mbps"} << false;
        QTest::newRow("a unit element before its figure does not count")
            << QStringLiteral("<i id=\"speed-units\">Kbps</i><b id=\"speed-value\">95</b>"
                              "<b id=\"upload-value\">38</b><i id=\"upload-units\">Kbps</i>")
            << QStringList{"95", "Mbps"} << QStringList{"38", "Kbps"} << false;
        QTest::newRow("a figure whose unit element comes after the other figure")
            << QStringLiteral("<b id=\"speed-value\">1.2</b><b id=\"upload-value\">940</b>"
                              "<i id=\"upload-units\">Mbps</i><i id=\"speed-units\">Gbps</i>")
            << QStringList{"1.2", "Gbps"} << QStringList{"940", "Mbps"} << false;
        QTest::newRow("the unit after the first figure that matches")
            << QStringLiteral("<b id=\"speed-value\">1.</b><i id=\"speed-units\">Gbps</i>"
                              "<b id=\"speed-value\">870</b><i id=\"speed-units\">Kbps</i>")
            << QStringList{"870", "Kbps"} << QStringList{"Unknown", ""} << false;
        QTest::newRow("a figure that is Unknown has no unit")
            << UnitPage("1.2.3", "Gbps", ",5", "Kbps") << QStringList{"Unknown", ""} << QStringList{"Unknown", ""}
            << false;
        QTest::newRow("huge") << UnitPage("99999999999999999999", "Gbps", "123456.7", "Gbps")
                              << QStringList{"99999999999999999999", "Gbps"} << QStringList{"123456.7", "Gbps"} << false;
        QTest::newRow("tiny") << UnitPage("0.001", "Kbps", "0,01", "Bps") << QStringList{"0.001", "Kbps"}
                              << QStringList{"0,01", "Bps"} << false;
        // The estimate, a fortieth of the download in Mbps, halves to even.
        QTest::newRow("estimate from 1.2 Gbps") << UnitPage("1.2", "Gbps", "0", "Kbps") << QStringList{"1.2", "Gbps"}
                                                << QStringList{"30", "Mbps"} << true;
        QTest::newRow("estimate from 0.1 Gbps (2.5)") << UnitPage("0.1", "Gbps", "0", "Mbps")
                                                      << QStringList{"0.1", "Gbps"} << QStringList{"2", "Mbps"} << true;
        QTest::newRow("estimate from 0,14 Gbps (3.5)") << UnitPage("0,14", "Gbps", "0", "Mbps")
                                                       << QStringList{"0,14", "Gbps"} << QStringList{"4", "Mbps"} << true;
        QTest::newRow("estimate from 100.5 Mbps (2.5125)")
            << UnitPage("100.5", "Mbps", "0", "Mbps") << QStringList{"100.5", "Mbps"} << QStringList{"3", "Mbps"} << true;
        QTest::newRow("estimate from 100.0 Mbps (2.5)")
            << UnitPage("100.0", "Mbps", "0", "Mbps") << QStringList{"100.0", "Mbps"} << QStringList{"2", "Mbps"} << true;
        QTest::newRow("estimate from 870 Kbps") << UnitPage("870", "Kbps", "0", "Kbps") << QStringList{"870", "Kbps"}
                                                << QStringList{"0", "Mbps"} << true;
        QTest::newRow("estimate from 100000 Kbps") << UnitPage("100000", "Kbps", "0", "Kbps")
                                                   << QStringList{"100000", "Kbps"} << QStringList{"2", "Mbps"} << true;
        QTest::newRow("estimate beyond the 32-bit range of Mbps counts 0")
            << UnitPage("2147484", "Gbps", "0", "Mbps") << QStringList{"2147484", "Gbps"} << QStringList{"0", "Mbps"}
            << true;
        QTest::newRow("estimate at the top of the range")
            << UnitPage("2147483.647", "Gbps", "0", "Mbps") << QStringList{"2147483.647", "Gbps"}
            << QStringList{"53687091", "Mbps"} << true;
        QTest::newRow("a decimal 0 is a measured upload")
            << UnitPage("95", "Mbps", "0.0", "Mbps") << QStringList{"95", "Mbps"} << QStringList{"0.0", "Mbps"} << false;
    }
    // Besides the expected figures and units, the whole record must equal ReferenceExtraction.
    // This also covers the latencies and the marks for every unit row.
    void figuresAndUnits()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, download);
        QFETCH(QStringList, upload);
        QFETCH(bool, estimated);
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(html);
        QCOMPARE((QStringList{data.DownloadValue, data.DownloadUnit}), download);
        QCOMPARE((QStringList{data.UploadValue, data.UploadUnit}), upload);
        QCOMPARE(data.UploadEstimated, estimated);
        // QCOMPARE on the whole record relies on TSpeedTestData's equality operator comparing
        // every field.
        QCOMPARE(data, ReferenceExtraction(html));
    }

    // Both latencies: under load for the Ping card, and without load.
    void latencies()
    {
        // With UnitPage, Latency must read bufferbloat-value (31) and UnloadedLatency must read
        // latency-value (9).
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(UnitPage("95", "Mbps", "38", "Mbps"));
        QCOMPARE(data.Latency, QStringLiteral("31"));
        QCOMPARE(data.UnloadedLatency, QStringLiteral("9"));
        // Page has no latency-value element, so the unloaded latency is Unknown.
        QCOMPARE(TSpeedTest::ExtractSpeedTestData(Page("38", "95")).UnloadedLatency, QStringLiteral("Unknown"));
    }

    // Whether each figure was final at the read-out: the download when its
    // element or its results container carries the "succeeded" class, the
    // upload when its own element does.
    void completionMark_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("upload");
        // A fixture that cannot be opened gives a null QString. The check at the start of
        // completionMark then fails for every row except "empty", so a missing file cannot pass as
        // an empty page.
        const auto fixture = [](const char *name) {
            QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTest::newRow("finished page") << fixture("measured.html") << true << false;
        QTest::newRow("page still measuring") << fixture("live.html") << false << false;
        QTest::newRow("page counting up") << fixture("counting.html") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("container done")
            << QStringLiteral("<div class=\"speed-results-container succeeded\"><div id=\"speed-value\">9</div></div>")
            << true << false;
        // The class tokens may come in any order, with tabs or line breaks between them, and other
        // attributes may come first.
        QTest::newRow("classes in another order, other blanks")
            << QStringLiteral("<div data-x=\"1\"\n class=\"succeeded\tspeed-results-container big\">") << true << false;
        QTest::newRow("on the figure itself")
            << QStringLiteral("<div class=\"value succeeded\" id=\"speed-value\">9</div>") << true << false;
        QTest::newRow("on the upload figure")
            << QStringLiteral("<div class=\"speed-results-container\"><div id=\"speed-value\">9</div></div>"
                              "<span id=\"upload-value\" class=\"extra-measurement-value succeeded\">3</span>")
            << false << true;
        QTest::newRow("both figures")
            << QStringLiteral("<div id=\"speed-value\" class=\"succeeded\">9</div>"
                              "<span class=\"succeeded\" id=\"upload-value\">3</span>")
            << true << true;
        QTest::newRow("another element finished")
            << QStringLiteral("<div class=\"upload-container succeeded\"></div>"
                              "<div class=\"speed-results-container\"><div id=\"speed-value\">9</div></div>")
            << false << false;
        // A class is matched as a whole token, so "succeeded-soon" does not count.
        QTest::newRow("a longer class name is not the class")
            << QStringLiteral("<div class=\"speed-results-container succeeded-soon\">") << false << false;
        QTest::newRow("in the text, not a class")
            << QStringLiteral("<p>speed-results-container succeeded</p><div class=\"speed-results-container\">")
            << false << false;
        // Closing tags and tags with no ending ">" are never read for classes.
        QTest::newRow("in a closing tag") << QStringLiteral("</div class=\"speed-results-container succeeded\">")
                                          << false << false;
        QTest::newRow("tag never closed") << QStringLiteral("<div class=\"speed-results-container succeeded\"")
                                          << false << false;
        // A tag runs from a "<" to the next ">", whatever "<" lie inside it.
        QTest::newRow("a stray < inside a tag")
            << QStringLiteral("<div title=\"a<b\" class=\"succeeded\" id=\"upload-value\">3</div>") << false << true;
        // The tag runs from "<1" to the only ">". It begins with no letter, so the classes inside
        // it are ignored.
        QTest::newRow("a tag that starts with no letter")
            << QStringLiteral("<1 <b class=\"succeeded speed-results-container\">") << false << false;
        // The attribute is still found when the element itself is named "class", and a carriage
        // return separates the tokens.
        QTest::newRow("an element named like the attribute")
            << QStringLiteral("<class class=\"speed-results-container\rsucceeded\">") << true << false;
        QTest::newRow("the same word before the tag, in the text")
            << QStringLiteral("succeeded<d class=\"speed-results-container succeeded\">") << true << false;
        QTest::newRow("a stray > before the tag")
            << QStringLiteral("<p>a > b</p> > <i class=\"succeeded\" id=\"speed-value\">9</i>") << true << false;
    }
    void completionMark()
    {
        QFETCH(QString, html);
        QFETCH(bool, download);
        QFETCH(bool, upload);
        // Only the "empty" row may hold a null string. Any other null means its fixture failed to
        // load.
        QVERIFY(!html.isNull() || QTest::currentDataTag() == QLatin1String("empty"));
        const TSpeedTestData data = TSpeedTest::ExtractSpeedTestData(html);
        QCOMPARE(data.DownloadFinal, download);
        QCOMPARE(data.UploadFinal, upload);
        // The reference is held to the same expectations, so the random test below compares
        // against a reader already checked here.
        const CompletionMarkReference::TMarks reference = CompletionMarkReference::Read(html);
        QCOMPARE(reference.Download, download);
        QCOMPARE(reference.Upload, upload);
    }

    // Pages made of the pieces the patterns care about, in random order: ids
    // inside values, values cut short, ids twice, references.
    void sameRecordAsEachPatternAlone()
    {
        // Fragments the patterns react to: id prefixes, quotes and brackets, a truncated id, units
        // with and without blanks, separators and digits, a number past int32, class words, entity
        // references and characters outside ASCII. Together they produce ids inside values,
        // cut-off values and duplicates.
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
                           "latency-value",
                           "speed-units",
                           "upload-units",
                           "Kbps",
                           "Gbps",
                           " Bps ",
                           ".",
                           ",",
                           "5",
                           "class=\"",
                           "succeeded",
                           "speed-results-container",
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
        // Whole `id="...">` prefixes are added as single pieces, so complete matches turn up often
        // rather than only by chance.
        for (const char *id : {"upload-value", "speed-value", "bufferbloat-value", "user-isp", "user-ip",
                               "user-location", "server-locations", "latency-value", "speed-units", "upload-units"})
            pieces << QStringLiteral("id=\"%1\">").arg(QLatin1String(id));
        // A fixed seed gives the same 4000 pages on every run, each of 0 to 59 pieces, so a
        // failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 4000; ++round) {
            QString page;
            const int count = int(random.bounded(60));
            for (int i = 0; i < count; ++i)
                page += pieces[int(random.bounded(pieces.size()))];
            const TSpeedTestData expected = ReferenceExtraction(page);
            const TSpeedTestData actual = TSpeedTest::ExtractSpeedTestData(page);
            // The failing page is printed in full so it can be copied into a data row.
            if (!(actual == expected))
                QFAIL(qPrintable(QStringLiteral("differs on: ") + page));
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no reference") << QStringLiteral("Acme Telecom") << QStringLiteral("Acme Telecom");
        // The five named references of markup each decode to their one character.
        QTest::newRow("the five of markup") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;") << QStringLiteral("&<>\"'");
        QTest::newRow("accents") << QStringLiteral("Jo&atilde;o &Ccedil;&eacute;u")
                                 << QStringLiteral("Jo\u00e3o \u00c7\u00e9u");
        // Some names stand for two code points, and both must come out.
        QTest::newRow("two code points") << QStringLiteral("&NotEqualTilde;") << QStringLiteral("\u2242\u0338");
        QTest::newRow("beyond the BMP") << QStringLiteral("&fopf;&#x1F600;&#128512;")
                                        << QStringLiteral("\U0001D557\U0001F600\U0001F600");
        // Names are case-sensitive: "&AMP;" is a known name, while "&Amp;" is not and stays as
        // written.
        QTest::newRow("names are case-sensitive") << QStringLiteral("&AMP;&Amp;") << QStringLiteral("&&Amp;");
        // A few legacy names decode without the ";", so "&amp" and "&copy" work even when letters
        // or digits follow them.
        QTest::newRow("legacy name without ;")
            << QStringLiteral("Tele &amp Cabo &copy2024") << QStringLiteral("Tele & Cabo \u00a92024");
        // "&notit;" is no name, so the longest legacy prefix "&not" is decoded and "it;" stays.
        // "&notin;" is a full name and decodes as one.
        QTest::newRow("longest legacy prefix")
            << QStringLiteral("&notit; &notin;") << QStringLiteral("\u00acit; \u2209");
        // Unknown names stay as written, but "&ampx;" gives "&x;" because the legacy "amp" prefix
        // is decoded.
        QTest::newRow("unknown names stay") << QStringLiteral("&foo; &ampx; &;") << QStringLiteral("&foo; &x; &;");
        QTest::newRow("a name longer than any")
            << QStringLiteral("&%1;").arg(QString(40, u'a')) << QStringLiteral("&%1;").arg(QString(40, u'a'));
        QTest::newRow("lone ampersands") << QStringLiteral("a & b &") << QStringLiteral("a & b &");
        QTest::newRow("decimal and hex") << QStringLiteral("&#38;&#x26;&#X26;&#0038;") << QStringLiteral("&&&&");
        QTest::newRow("numeric without ;") << QStringLiteral("&#38 &#x41b") << QStringLiteral("& \u041b");
        QTest::newRow("numeric without digits") << QStringLiteral("&#; &#x; &#xg") << QStringLiteral("&#; &#x; &#xg");
        // Zero, a surrogate, values past U+10FFFF and a number too large for any integer each
        // become U+FFFD.
        QTest::newRow("not characters become U+FFFD")
            << QStringLiteral("&#0;&#xD800;&#x110000;&#99999999999999999999999;")
            << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
        // References in 0x80 to 0x9F map to Windows-1252 characters where that code page has one.
        // 0x9D has none and stays U+009D.
        QTest::newRow("0x80-0x9F are Windows-1252")
            << QStringLiteral("&#x80;&#150;&#x9D;") << QStringLiteral("\u20ac\u2013\u009d");
        // A decoded "&" does not start a new reference, so each input is decoded exactly once.
        QTest::newRow("decoded once") << QStringLiteral("&amp;amp; &amp;#38;") << QStringLiteral("&amp; &#38;");
    }

    void decoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeHtmlEntities(text), expected);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. Extraction needs no GUI or window
// system.
QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
