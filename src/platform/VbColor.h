// Colours are kept as the stored files' 24-bit numbers, blue * 65536 + green * 256 + red,
// and converted only when drawn.
#pragma once

#include <QColor>
#include <cstdint>

inline constexpr uint32_t RGB(int r, int g, int b)
{
    return uint32_t(b & 0xFF) * 65536u + uint32_t(g & 0xFF) * 256u + uint32_t(r & 0xFF);
}

inline QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
