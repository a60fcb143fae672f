#pragma once

#include <QByteArray>
#include <QList>

// The messages between the program and its measuring process, both ways: a
// word, a space, the payload's length in bytes, a line feed, then the
// payload. Pure.
namespace EngineChannel {

// The largest payload either side accepts: far above any real page.
constexpr qsizetype MaxPayload = 256 * 1024 * 1024;

QByteArray Encode(const QByteArray &AVerb, const QByteArray &APayload = {});

struct TMessage
{
    QByteArray Verb;
    QByteArray Payload;
};

// Cuts a byte stream into messages, however it arrives in pieces.
class TReader
{
public:
    // The messages completed by these bytes, in order. After a malformed
    // header nothing more is read: the stream cannot be trusted again.
    QList<TMessage> Feed(const QByteArray &ABytes);
    bool Broken() const { return FBroken; }

private:
    QByteArray FPending;
    bool FBroken = false;
};

} // namespace EngineChannel
