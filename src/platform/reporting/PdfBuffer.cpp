/*
 * Turns numbers, glyph ids, names and text into PDF syntax, appended to one string. The numeric
 * forms share a path: real rounds to thousandths, and thousandths hands its whole part to integer
 * and writes the fraction itself. Output gathers until clear() is called, so one buffer can serve
 * several objects in turn.
 */
#include "platform/reporting/PdfBuffer.h"

#include <QString>
#include <cmath>

namespace korva::reporting {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

PdfBuffer &PdfBuffer::integer(qint64 value)
{
    // The longest value, the lowest qint64, takes 19 digits and a sign. Digits are filled in from
    // the end because division yields the last one first.
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    // Negated as unsigned, so that the most negative value has a magnitude too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    m_bytes.append(p, size_t(end - p));
    return *this;
}

PdfBuffer &PdfBuffer::thousandths(qint64 thousandths)
{
    // The sign is written here because the whole part may be 0 and lose it: -125 gives "-", "0",
    // ".125".
    if (thousandths < 0) {
        m_bytes.push_back('-');
        thousandths = -thousandths;
    }
    integer(thousandths / 1000);
    int fraction = int(thousandths % 1000);
    if (fraction == 0)
        return *this;
    m_bytes.push_back('.');
    // For 12050 the fraction is 50: unit 100 writes 0, unit 10 writes 5 and leaves nothing, giving
    // 12.05.
    for (int unit = 100; fraction != 0; unit /= 10) {
        m_bytes.push_back(char('0' + fraction / unit));
        fraction %= unit;
    }
    return *this;
}

PdfBuffer &PdfBuffer::real(double value) { return thousandths(std::llround(value * 1000)); }

PdfBuffer &PdfBuffer::hex4(quint16 value)
{
    const char digits[4] = {kHexDigits[value >> 12], kHexDigits[(value >> 8) & 0xf], kHexDigits[(value >> 4) & 0xf],
                            kHexDigits[value & 0xf]};
    m_bytes.append(digits, 4);
    return *this;
}

void PdfBuffer::escape(char byte)
{
    // A backslash before a raw line end would read as a line continuation and drop the byte, so
    // line ends become letters.
    m_bytes.push_back('\\');
    m_bytes.push_back(byte == '\r' ? 'r' : byte == '\n' ? 'n' : byte);
}

PdfBuffer &PdfBuffer::name(std::string_view text)
{
    m_bytes.push_back('/');
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool regular = u > 0x20 && u < 0x7f && std::string_view("#()<>[]{}/%").find(c) == std::string_view::npos;
        if (regular) {
            m_bytes.push_back(c);
        } else {
            m_bytes.push_back('#');
            m_bytes.push_back(kHexDigits[u >> 4]);
            m_bytes.push_back(kHexDigits[u & 0xf]);
        }
    }
    return *this;
}

PdfBuffer &PdfBuffer::utf16Text(const QString &text)
{
    m_bytes.append("<FEFF");
    for (const QChar c : text)
        hex4(c.unicode());
    m_bytes.push_back('>');
    return *this;
}

} // namespace korva::reporting
