/*
 * Reads text files into lines and writes lines back through an atomic file write. Read loads all
 * the bytes, decodes them through TextCodec, and Split breaks the text at CR LF, LF or a lone CR.
 * WriteAtomic joins the lines with CR LF and encodes them as UTF-8.
 */
#include "core/TextLines.h"

#include "core/mGlobFunc.h"
#include "platform/TextCodec.h"

#include <QFile>

namespace TextLines {

QString Decode(const QByteArray& bytes)
{
    return TextCodec::Decode(bytes);
}

QStringList Split(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // A CR directly followed by LF is one line end. So text a, CR, LF, b, LF, LF, c gives the
    // lines a, b, an empty line and c; empty text gives no lines.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool Read(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // A read error after a successful open also fails, leaving lines unchanged.
    if (f.error() != QFileDevice::NoError)
        return false;
    lines = Split(Decode(bytes));
    return true;
}

// The last line also gets CR LF, which Split reads back without adding an empty line.
bool WriteAtomic(const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return mGlobFunc::WriteAtomic(path, text.toUtf8());
}

} // namespace TextLines
