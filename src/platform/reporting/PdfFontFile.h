#pragma once

#include "platform/reporting/FontEmbedding.h"
#include "platform/reporting/FontHandles.h"
#include "platform/reporting/ReportFont.h"

#include <QByteArray>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korva::reporting {

class Deflater;
class PdfFile;

// One font file of a PDF document: the characters of the texts drawn with it become glyph ids
// through the file's own character map, and at the end the file is embedded once for every
// size, with the widths and characters of the glyphs that were used: a subset of those glyphs
// at their own ids, or the whole file.
class PdfFontFile {
public:
    // The file that fontconfig gives for the font's family, weight and slant: Qt resolves the
    // font through fontconfig too, so the PDF draws from the file the layout measured.
    static QByteArray pathFor(const ReportFont &font);

    // Throws korva::Error when FreeType cannot read the file, or it is not a TrueType or
    // OpenType font on its own (a font collection, a Type 1 font).
    PdfFontFile(FT_Library library, const QByteArray &path);
    ~PdfFontFile();
    PdfFontFile(const PdfFontFile &) = delete;
    PdfFontFile &operator=(const PdfFontFile &) = delete;

    const QByteArray &path() const { return m_path; }
    // Top of the line to the baseline at `pointSize`, in points: the face's ascender.
    double ascent(double pointSize) const;
    // The glyph of `c`, 0 when the font has none, kept as used for `c`.
    quint16 use(char32_t c)
    {
        const quint16 g = c < m_latin1.size() && m_latin1[c] >= 0 ? quint16(m_latin1[c]) : lookUp(c);
        if (!m_used[g]) {
            m_used[g] = true;
            m_character[g] = c;
        }
        return g;
    }
    // Writes the font as the object `font` (a Type0 font with Identity-H encoding), with its
    // descendant, descriptor, embedded file and character map. A subset the subsetter cannot
    // make (a table it cannot read) falls back to the whole file, and so does `Whole`.
    void write(PdfFile &file, int font, Deflater &deflater, FontEmbedding embedding) const;

private:
    struct Program; // the file's bytes and the subsetter's face, shared by the process
    static std::shared_ptr<const Program> loadProgram(const QByteArray &path, bool cff);
    quint16 lookUp(char32_t c);
    // The used glyphs at their own ids, without hinting or layout tables; empty on failure.
    std::string subset() const;
    // "ABCDEF+" from the glyphs used: the same glyphs of the same font give the same tag.
    std::string subsetTag(const std::string &baseName) const;
    std::string widths() const;
    std::string toUnicode() const;

    QByteArray m_path;
    handles::Face m_face;
    std::shared_ptr<const Program> m_program;
    std::array<int, 256> m_latin1;                  // glyph of a Latin-1 character; -1 until looked up
    std::unordered_map<char32_t, quint16> m_others; // glyphs of the other characters looked up
    std::vector<bool> m_used;                       // by glyph id
    std::vector<char32_t> m_character;              // of a used glyph
};

} // namespace korva::reporting
