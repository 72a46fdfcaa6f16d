// Text files are written in UTF-8; files that are not valid UTF-8 (written by
// older tools) are read as Windows-1252 so they still open.
#pragma once

#include <QByteArray>
#include <QString>

namespace TextCodec {

QString Decode(const QByteArray& bytes);

} // namespace TextCodec
