/*
 * Frames the program's messages both ways: Encode writes a verb, a space, the payload's decimal
 * length and a line feed before the payload, and TReader::Feed buffers incoming bytes, cuts out
 * every complete message and keeps a partial tail for the next call.
 */
#include "speedtest/EngineChannel.h"

namespace EngineChannel {

namespace {
// A header: a word of lower-case letters, a space, decimal digits.
constexpr qsizetype MaxHeader = 64;

bool IsWord(const QByteArray &word)
{
    if (word.isEmpty())
        return false;
    for (const char c : word) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}
} // namespace

QByteArray Encode(const QByteArray &AVerb, const QByteArray &APayload)
{
    return AVerb + ' ' + QByteArray::number(APayload.size()) + '\n' + APayload;
}

QList<TMessage> TReader::Feed(const QByteArray &ABytes)
{
    QList<TMessage> messages;
    if (FBroken)
        return messages;
    FPending += ABytes;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = FPending.indexOf('\n', at);
        if (end < 0) {
            // No line feed within MaxHeader bytes means no valid header can follow, so the stream
            // is given up rather than buffered without bound.
            if (FPending.size() - at > MaxHeader)
                FBroken = true;
            break;
        }
        const QByteArray header = FPending.mid(at, end - at);
        const qsizetype space = header.indexOf(' ');
        const QByteArray digits = header.mid(space + 1);
        // Ten digits at most keep toLongLong from overflowing; MaxPayload is checked below.
        bool number = !digits.isEmpty() && digits.size() <= 10;
        for (const char c : digits)
            number = number && c >= '0' && c <= '9';
        const qint64 length = number ? digits.toLongLong() : -1;
        // space <= 0 covers both a header with no space and an empty verb.
        if (space <= 0 || header.size() > MaxHeader || !IsWord(header.left(space)) || length < 0 ||
            length > MaxPayload) {
            FBroken = true;
            break;
        }
        // The payload is still short: stop and keep the bytes from at for the next call.
        if (FPending.size() - (end + 1) < length)
            break;
        messages.append({header.left(space), FPending.mid(end + 1, length)});
        at = end + 1 + length;
    }
    // Consumed messages leave the buffer; once broken, everything does.
    FPending.remove(0, FBroken ? FPending.size() : at);
    return messages;
}

} // namespace EngineChannel
