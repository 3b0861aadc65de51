#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>

namespace korva::reporting {

// Bytes of PDF syntax being put together, with the number formats the writer needs written
// by hand: printf's formatting was a large share of the time of writing a page.
class PdfBuffer {
public:
    void clear() { m_bytes.clear(); }
    const std::string &bytes() const { return m_bytes; }
    std::string_view view() const { return m_bytes; }

    PdfBuffer &operator<<(std::string_view raw)
    {
        m_bytes.append(raw);
        return *this;
    }
    PdfBuffer &operator<<(char raw)
    {
        m_bytes.push_back(raw);
        return *this;
    }
    // A whole number.
    PdfBuffer &integer(qint64 value);
    // `thousandths` / 1000, without trailing zeros: "12.5", "-0.125", "3".
    PdfBuffer &thousandths(qint64 thousandths);
    // A real number to three decimals.
    PdfBuffer &real(double value);
    // Four hexadecimal digits: a two-byte glyph id or UTF-16 code unit.
    PdfBuffer &hex4(quint16 value);
    // A two-byte glyph id inside a literal string, its bytes as they are but those that a
    // string must escape: half the bytes of hexadecimal for the deflate to go through.
    PdfBuffer &glyph(quint16 id)
    {
        for (const char byte : {char(id >> 8), char(id & 0xff)}) {
            if (byte == '(' || byte == ')' || byte == '\\' || byte == '\r' || byte == '\n')
                escape(byte);
            else
                m_bytes.push_back(byte);
        }
        return *this;
    }
    // A name object ("/Name"), with the bytes that cannot stand in a name escaped as #xx.
    PdfBuffer &name(std::string_view text);
    // A text string as UTF-16BE in hexadecimal, with its byte order mark.
    PdfBuffer &utf16Text(const QString &text);

private:
    void escape(char byte);

    std::string m_bytes;
};

} // namespace korva::reporting
