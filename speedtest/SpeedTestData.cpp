#include "speedtest/SpeedTestData.h"

#include <QRegularExpression>

namespace {

const QString Unknown = QStringLiteral("Unknown");

// Group 1 of the leftmost match, or nothing. The patterns are built on every
// call on purpose: the extraction runs once per run and keeps no state.
bool Capture(const QString &text, const QString &pattern, QString *value)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    if (!match.hasMatch())
        return false;
    *value = match.captured(1);
    return true;
}

QString CaptureOrUnknown(const QString &text, const QString &pattern)
{
    QString value;
    return Capture(text, pattern, &value) && !value.isEmpty() ? value : Unknown;
}

// D / 40 rounded to the nearest whole number, halves to the even neighbour;
// exact in integers, so no floating-point mode can change it.
qint64 FortiethRoundedHalfEven(qint32 d)
{
    const qint64 magnitude = d < 0 ? -qint64(d) : qint64(d);
    qint64 quotient = magnitude / 40;
    const qint64 twiceRemainder = (magnitude % 40) * 2;
    if (twiceRemainder > 40 || (twiceRemainder == 40 && (quotient % 2) != 0))
        ++quotient;
    return d < 0 ? -quotient : quotient;
}

} // namespace

TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent)
{
    TSpeedTestData data;
    data.UploadValue = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="upload-value">(\d+)<)"));
    data.DownloadValue = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="speed-value">(\d+)<)"));
    data.Latency = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="bufferbloat-value">(\d+)<)"));

    // The provider alone may be empty: the page leaves it blank when unknown.
    QString provider;
    data.Provider = Capture(AHTMLContent, QStringLiteral(R"(id="user-isp">([^<]*)<)"), &provider) ? provider : Unknown;

    data.UserIP = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="user-ip">([^<]+)<)"));
    data.UserLocation = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="user-location">([^<]+)<)"));
    data.ServerLocations = CaptureOrUnknown(AHTMLContent, QStringLiteral(R"(id="server-locations">([^<]+)<)"));

    // The page shows an upload of 0 until it has measured upload; report a
    // fortieth of the download instead.
    if (data.UploadValue == QLatin1String("0")) {
        bool isInteger = false;
        const qint32 download = data.DownloadValue.toInt(&isInteger, 10);
        data.UploadValue = QString::number(FortiethRoundedHalfEven(isInteger ? download : 0));
    }
    return data;
}

// --- Publication --------------------------------------------------------------

const TPublishedSpeedTestData::TNode TPublishedSpeedTestData::Empty{};

TPublishedSpeedTestData::~TPublishedSpeedTestData()
{
    const TNode *node = FCurrent.exchange(&Empty, std::memory_order_acquire);
    while (node != &Empty && node != nullptr) {
        const TNode *previous = node->Previous;
        delete node;
        node = previous;
    }
}

const TSpeedTestData &TPublishedSpeedTestData::load() const noexcept
{
    return FCurrent.load(std::memory_order_acquire)->Data;
}

void TPublishedSpeedTestData::store(TSpeedTestData AData)
{
    auto *node = new TNode{std::move(AData), FCurrent.load(std::memory_order_relaxed)};
    // Release: the record's strings are complete before the pointer is seen.
    while (
        !FCurrent.compare_exchange_weak(node->Previous, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}
