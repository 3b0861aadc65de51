/*
 * Runs single PdfBuffer calls from a table and compares the bytes each one leaves with the exact
 * PDF syntax expected.
 */
#include "platform/reporting/PdfBuffer.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using korva::reporting::PdfBuffer;

namespace {

TEST(PdfBufferTest, NumbersNamesAndStringsAreWrittenInPdfSyntax)
{
    using namespace std::string_literals;
    // Decimals are rounded to three places and lose trailing zeros, and -0.0004 becomes "0"
    // without a sign. A glyph id is written as two bytes, high byte first, with a backslash before
    // those special in a PDF string: 0x285c is "(" and "\", so both are escaped. A raw carriage
    // return would be read back as a line feed, hence "\r".
    const struct {
        std::function<void(PdfBuffer &)> write;
        // A std::string keeps its length, so the glyph case with a leading zero byte, built with
        // the s suffix, is compared whole.
        std::string expected;
    } cases[] = {
        {[](PdfBuffer &b) { b.integer(0); }, "0"},
        {[](PdfBuffer &b) { b.integer(-42); }, "-42"},
        {[](PdfBuffer &b) { b.integer(std::numeric_limits<qint64>::min()); }, "-9223372036854775808"},
        {[](PdfBuffer &b) { b.thousandths(12500); }, "12.5"},
        {[](PdfBuffer &b) { b.thousandths(-125); }, "-0.125"},
        {[](PdfBuffer &b) { b.thousandths(3000); }, "3"},
        {[](PdfBuffer &b) { b.thousandths(7); }, "0.007"},
        {[](PdfBuffer &b) { b.thousandths(-1010); }, "-1.01"},
        {[](PdfBuffer &b) { b.real(556.15234375); }, "556.152"},
        {[](PdfBuffer &b) { b.real(-0.0004); }, "0"},
        {[](PdfBuffer &b) { b.real(0.9996); }, "1"},
        {[](PdfBuffer &b) { b.hex4(0x0a1f); }, "0A1F"},
        {[](PdfBuffer &b) { b.name("LiberationSans-Bold"); }, "/LiberationSans-Bold"},
        {[](PdfBuffer &b) { b.name("My Font (x)/#1"); }, "/My#20Font#20#28x#29#2F#231"},
        {[](PdfBuffer &b) { b.name("\xC3\xA9"); }, "/#C3#A9"},
        {[](PdfBuffer &b) { b.glyph(0x0041); }, "\0A"s},
        {[](PdfBuffer &b) { b.glyph(0x285c); }, "\\(\\\\"},
        {[](PdfBuffer &b) { b.glyph(0x0d29); }, "\\r\\)"},
        {[](PdfBuffer &b) { b.glyph(0x0a0a); }, "\\n\\n"},
        {[](PdfBuffer &b) { b.utf16Text(QString::fromUtf8("Aç€")); }, "<FEFF004100E720AC>"},
    };
    for (const auto &c : cases) {
        // A fresh buffer per case, so that bytes() holds the output of that one call.
        PdfBuffer b;
        c.write(b);
        EXPECT_EQ(b.bytes(), c.expected);
    }
}

} // namespace
