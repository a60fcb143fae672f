#pragma once

// The completion marks as a walk over every tag of the page, the plain way:
// each "<" up to the next ">", the class and id attributes parsed. The
// extraction reads the same marks in its one pass; the tests and the fuzz
// target hold it to this.
#include <QString>
#include <QStringView>

namespace CompletionMarkReference {

inline bool IsHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The double-quoted value of the first `name="` that follows a blank; null
// when there is none or its quote never closes.
inline QStringView Attribute(QStringView tag, QLatin1StringView name)
{
    const QString opening = QString(name) + QStringLiteral("=\"");
    for (qsizetype at = tag.indexOf(opening); at >= 0; at = tag.indexOf(opening, at + 1)) {
        if (at == 0 || !IsHtmlSpace(tag[at - 1]))
            continue;
        const qsizetype open = at + opening.size();
        const qsizetype close = tag.indexOf(u'"', open);
        return close < 0 ? QStringView() : tag.sliced(open, close - open);
    }
    return {};
}

// Whether `name` is one of the blank-separated classes.
inline bool HasClass(QStringView classes, QLatin1StringView name)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i <= classes.size(); ++i) {
        if (i < classes.size() && !IsHtmlSpace(classes[i]))
            continue;
        if (classes.sliced(from, i - from) == name)
            return true;
        from = i + 1;
    }
    return false;
}

struct TMarks
{
    bool Download = false;
    bool Upload = false;
};

inline TMarks Read(QStringView page)
{
    TMarks marks;
    for (qsizetype at = page.indexOf(u'<'); at >= 0; at = page.indexOf(u'<', at)) {
        const qsizetype end = page.indexOf(u'>', at + 1);
        if (end < 0)
            break;
        const QStringView tag = page.sliced(at + 1, end - at - 1);
        at = end + 1;
        if (tag.isEmpty() || !tag.front().isLetter())
            continue;
        const QStringView classes = Attribute(tag, QLatin1StringView("class"));
        if (!HasClass(classes, QLatin1StringView("succeeded")))
            continue;
        const QStringView id = Attribute(tag, QLatin1StringView("id"));
        if (HasClass(classes, QLatin1StringView("speed-results-container")) || id == u"speed-value")
            marks.Download = true;
        if (id == u"upload-value")
            marks.Upload = true;
    }
    return marks;
}

} // namespace CompletionMarkReference
