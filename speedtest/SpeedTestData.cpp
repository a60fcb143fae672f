#include "speedtest/SpeedTestData.h"

#include <QRegularExpression>

namespace {

const QString Unknown = QStringLiteral("Unknown");

// PCRE matches nothing in a subject that is not valid UTF-16, so one unpaired
// surrogate anywhere in the page would hide every figure. The patterns run on
// a copy where each unpaired surrogate is U+FFFD, one code unit for one, so
// the offsets of a match are the page's own.
QString Matchable(const QString &text)
{
    if (QStringView(text).isValidUtf16())
        return text;
    QString copy = text;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy[i].isHighSurrogate() && i + 1 < copy.size() && copy[i + 1].isLowSurrogate())
            ++i;
        else if (copy[i].isSurrogate())
            copy[i] = QChar(QChar::ReplacementCharacter);
    }
    return copy;
}

// Group 1 of the leftmost match in `subject` (the matchable copy of `text`),
// taken from `text`, or nothing. The patterns are built on every call on
// purpose: the extraction runs once per run and keeps no state.
bool Capture(const QString &text, const QString &subject, const QString &pattern, QString *value)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(subject);
    if (!match.hasMatch())
        return false;
    *value = text.mid(match.capturedStart(1), match.capturedLength(1));
    return true;
}

QString CaptureOrUnknown(const QString &text, const QString &subject, const QString &pattern)
{
    QString value;
    return Capture(text, subject, pattern, &value) && !value.isEmpty() ? value : Unknown;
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
    const QString &page = AHTMLContent;
    const QString subject = Matchable(page);
    TSpeedTestData data;
    data.UploadValue = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="upload-value">(\d+)<)"));
    data.DownloadValue = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="speed-value">(\d+)<)"));
    data.Latency = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="bufferbloat-value">(\d+)<)"));

    // The provider alone may be empty: the page leaves it blank when unknown.
    QString provider;
    data.Provider = Capture(page, subject, QStringLiteral(R"(id="user-isp">([^<]*)<)"), &provider) ? provider : Unknown;

    data.UserIP = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="user-ip">([^<]+)<)"));
    data.UserLocation = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="user-location">([^<]+)<)"));
    data.ServerLocations = CaptureOrUnknown(page, subject, QStringLiteral(R"(id="server-locations">([^<]+)<)"));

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
