#pragma once

#include <QString>
#include <QStringView>

// Decodes the character references of an HTML text (the text between two
// tags, not an attribute value): named ones ("&amp;", "&atilde;", the legacy
// names a page may leave without ";" such as "&amp"), decimal ("&#38;") and
// hexadecimal ("&#x26;") ones, with the replacements HTML prescribes for
// code points that are not characters (U+FFFD; 0x80-0x9F read as
// Windows-1252). An "&" that starts no reference stays as it is. One pass:
// "&amp;lt;" becomes "&lt;". Pure; safe on any thread.
QString DecodeHtmlEntities(QStringView AText);
