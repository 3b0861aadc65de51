/*
 * Finds font files, maps characters to glyph ids and embeds each font as a composite font whose
 * text codes are those ids. pathFor picks a file through fontconfig; the constructor opens it with
 * FreeType and takes the bytes and HarfBuzz face shared by the process from loadProgram.
 * Characters drawn mark their glyphs in m_used and m_character, from which write derives the
 * widths, character map, subset and tag. It must therefore run after the last character has been
 * used.
 */
#include "platform/reporting/PdfFontFile.h"

#include "platform/core/Error.h"
#include "platform/reporting/Deflater.h"
#include "platform/reporting/PdfBuffer.h"
#include "platform/reporting/PdfFile.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <fontconfig/fcfreetype.h>
#include <hb-subset.h>
#include <mutex>
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

namespace korva::reporting {

namespace {

// fontconfig keeps caches for the life of the process. A host may unload the module and this
// library with it: fontconfig stays loaded, so that its caches are not stranded.
[[maybe_unused]] const bool kFontconfigStaysLoaded = [] {
    // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE then keeps it
    // from being unloaded. The handle is not needed for that.
    dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}();

// Font programs are deflated thoroughly: a subset is small, and deflating it is a small part of
// the run.
constexpr int kFontDeflateLevel = 6;
// A character map's entries per block, the most a CMap allows.
constexpr int kCMapBlock = 100;
// Hinting (the instructions and the cvt, fpgm and prep tables) is two thirds of a subset of a
// Liberation face, and PDF readers scale outlines without it; the layout tables place glyphs
// from characters, which a PDF never asks (docs/PERFORMANCE.md).
constexpr unsigned kSubsetFlags = HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING;
constexpr std::array<const char *, 4> kDroppedTables = {"GSUB", "GPOS", "GDEF", "kern"};

QString pathText(const QByteArray &path) { return QFile::decodeName(path); }

using Blob = std::unique_ptr<hb_blob_t, handles::Releaser<hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, handles::Releaser<hb_face_destroy>>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, handles::Releaser<hb_subset_input_destroy>>;

} // namespace

// What documents share of one font file. Members are destroyed in reverse order, so the face and
// the blob go before the bytes they read.
struct PdfFontFile::Program {
    QByteArray bytes; // the file's
    Blob blob;        // over `bytes`
    // Kept by the process: HarfBuzz loads what the subsetter needs of the face on first use,
    // which is most of a subset's time.
    HbFace face;
    bool cff = false; // OpenType with CFF outlines rather than TrueType's 'glyf'

    std::string_view whole() const { return std::string_view(bytes.constData(), size_t(bytes.size())); }
};

// A changed size or modification time makes a new key, so a replaced font file is read afresh,
// while documents using the old program keep it alive through their shared pointers. Entries are
// never removed.
std::shared_ptr<const PdfFontFile::Program> PdfFontFile::loadProgram(const QByteArray &path, bool cff)
{
    // Each file's bytes, by path, size and time of change: a font file is read once per
    // process, whatever the number of documents.
    static std::mutex mutex;
    static std::unordered_map<QString, std::shared_ptr<const Program>> programs;
    const QFileInfo info(pathText(path));
    const QString key = info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    // Held during the read as well, so that two threads asking for the same new file do not both
    // load it.
    const std::lock_guard lock(mutex);
    // This inserts an empty entry for a new key. If loading throws, the entry stays empty and the
    // next call tries again.
    std::shared_ptr<const Program> &cached = programs[key];
    if (cached)
        return cached;
    QFile file(pathText(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the font file %1: %2").arg(pathText(path), file.errorString()));
    auto program = std::make_shared<Program>();
    program->bytes = file.readAll();
    // The first font of a collection has index 0 and passes the check in pathFor, so the
    // collection's signature is checked here.
    if (program->bytes.startsWith("ttcf"))
        throw Error(QStringLiteral("The font file %1 holds several fonts, which cannot be embedded in a PDF")
                        .arg(pathText(path)));
    // The blob reads the bytes in place without a copy, so they must not change from here on.
    program->blob.reset(hb_blob_create(program->bytes.constData(), unsigned(program->bytes.size()),
                                       HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    program->face.reset(hb_face_create(program->blob.get(), 0));
    program->cff = cff;
    cached = std::move(program);
    return cached;
}

QByteArray PdfFontFile::pathFor(const ReportFont &font)
{
    const QByteArray family = font.qfont(font.pointSize).family().toUtf8();
    handles::Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions first: the configuration's aliases and rules, then
    // defaults for properties left unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // The match is the closest font available, not necessarily the family asked for, so a family
    // that is not installed usually yields a substitute rather than the error below.
    const handles::Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8 *file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw Error(QStringLiteral("No font file for %1").arg(QString::fromUtf8(family)));
    // The string belongs to the match pattern, so the path is copied out of it.
    const QByteArray path(reinterpret_cast<const char *>(file));
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        throw Error(QStringLiteral("The font file %1 of %2 holds several fonts, which cannot be embedded in a PDF")
                        .arg(pathText(path), QString::fromUtf8(family)));
    return path;
}

PdfFontFile::PdfFontFile(FT_Library library, const QByteArray &path) : m_path(path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.constData(), 0, &face) != 0)
        throw Error(QStringLiteral("Cannot read the font file %1").arg(pathText(path)));
    m_face.reset(face);
    FT_ULong length = 0;
    // With no buffer and a length of 0 the call only reports the table's size, so success means
    // that the table exists.
    const bool glyf = FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) == 0;
    const bool cff = !glyf && FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length) == 0;
    // Later code divides by units_per_EM and falls back on glyph 0, so a face without either is
    // refused here.
    if (!FT_IS_SFNT(face) || face->units_per_EM == 0 || face->num_glyphs <= 0 || !(glyf || cff))
        throw Error(
            QStringLiteral("The font file %1 is neither TrueType nor OpenType, so it cannot be embedded in a PDF")
                .arg(pathText(path)));

    m_program = loadProgram(path, cff);
    m_latin1.fill(-1);
    // One slot per glyph. lookUp never returns an id outside this range, so use() can index both
    // vectors unchecked.
    m_used.assign(size_t(face->num_glyphs), false);
    m_character.assign(size_t(face->num_glyphs), 0);
}

PdfFontFile::~PdfFontFile() = default;

// An ascender of 1536 units in an em of 2048 gives 9 points at a size of 12.
double PdfFontFile::ascent(double pointSize) const
{
    return double(m_face->ascender) * pointSize / m_face->units_per_EM;
}

// use() comes here for a Latin-1 character only the first time, and for any other character every
// time, hence the map search first.
quint16 PdfFontFile::lookUp(char32_t c)
{
    if (c >= m_latin1.size()) {
        if (const auto it = m_others.find(c); it != m_others.end())
            return it->second;
    }
    // The same lookup in the face's character maps as the PDF surface used before.
    FT_UInt g = FcFreeTypeCharIndex(m_face.get(), c);
    // Text holds glyph ids as two bytes, so an id beyond that, or beyond the face's count, becomes
    // glyph 0. That result is cached too, so a missing character is searched for once.
    if (g >= FT_UInt(m_face->num_glyphs) || g > 0xffff)
        g = 0;
    if (c < m_latin1.size())
        m_latin1[c] = int(g);
    else
        m_others.emplace(c, quint16(g));
    return quint16(g);
}

// Builds the /W array, where a first glyph id is followed by the widths of the glyphs in its run.
// If glyphs 3, 4 and 9 are used, the result looks like "[ 3 [500 520] 9 [610] ]".
std::string PdfFontFile::widths() const
{
    PdfBuffer b;
    b << '[';
    const FT_Face face = m_face.get();
    bool inRun = false;
    for (size_t g = 0; g < m_used.size(); ++g) {
        if (!m_used[g]) {
            if (inRun)
                b << "]";
            inRun = false;
            continue;
        }
        if (!inRun) {
            b << ' ';
            b.integer(qint64(g)) << " [";
        } else {
            b << ' ';
        }
        inRun = true;
        FT_Fixed advance = 0;
        // Unscaled advances are in font units, while PDF widths are thousandths of the em: 1229 in
        // an em of 2048 becomes 600.098.
        FT_Get_Advance(face, FT_UInt(g), FT_LOAD_NO_SCALE, &advance);
        b.real(double(advance) * 1000 / face->units_per_EM);
    }
    if (inRun)
        b << "]";
    b << " ]";
    return b.bytes();
}

// Maps used glyphs back to characters, so that readers can search and copy the text. When several
// characters share a glyph, the one used first stands for all of them.
std::string PdfFontFile::toUnicode() const
{
    PdfBuffer b;
    b << "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<quint16> glyphs;
    for (size_t g = 0; g < m_used.size(); ++g)
        if (m_used[g] && g != 0) // glyph 0 stands for every missing character
            glyphs.push_back(quint16(g));
    // Each block states its number of entries before listing them, which is why the glyphs are
    // collected first: 250 of them make blocks of 100, 100 and 50.
    for (size_t start = 0; start < glyphs.size(); start += kCMapBlock) {
        const size_t end = std::min(glyphs.size(), start + kCMapBlock);
        b.integer(qint64(end - start)) << " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            b << '<';
            b.hex4(glyphs[i]) << "> <";
            const char32_t c = m_character[glyphs[i]];
            if (c > 0xffff) {
                // Characters above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600 after the
                // subtraction, giving D83D and DE00.
                b.hex4(quint16(0xd800 + ((c - 0x10000) >> 10)));
                b.hex4(quint16(0xdc00 + ((c - 0x10000) & 0x3ff)));
            } else {
                b.hex4(quint16(c));
            }
            b << ">\n";
        }
        b << "endbfchar\n";
    }
    b << "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return b.bytes();
}

std::string PdfFontFile::subset() const
{
    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input)
        return {};
    // This set and the one for dropped tables belong to the input and are not freed separately.
    hb_set_t *glyphs = hb_subset_input_glyph_set(input.get());
    for (size_t g = 0; g < m_used.size(); ++g)
        if (m_used[g])
            hb_set_add(glyphs, hb_codepoint_t(g));
    hb_set_t *dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *tag : kDroppedTables)
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    // Page content already refers to glyphs by their original ids, so the subset must keep them;
    // renumbering would draw wrong glyphs.
    hb_subset_input_set_flags(input.get(), kSubsetFlags);
    const HbFace subset(hb_subset_or_fail(m_program->face.get(), input.get()));
    if (!subset)
        return {};
    const Blob blob(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob.get(), &length);
    // Copied because the blob is released on return. Missing data gives an empty string, the same
    // sign of failure as above.
    return std::string(data ? data : "", data ? length : 0);
}

std::string PdfFontFile::subsetTag(const std::string &baseName) const
{
    // FNV-1a over the font's name and the used glyph ids.
    quint64 hash = 14695981039346656037ull;
    auto add = [&hash](quint8 byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (const char c : baseName)
        add(quint8(c));
    // Ids are taken in ascending order, so the order in which characters were drawn does not
    // affect the tag.
    for (size_t g = 0; g < m_used.size(); ++g) {
        if (m_used[g]) {
            add(quint8(g >> 8));
            add(quint8(g));
        }
    }
    // The last character stays "+". The six before it are base-26 digits of the hash, lowest
    // first, with 0 as A and 25 as Z.
    std::string tag(7, '+');
    for (size_t i = 0; i < 6; ++i, hash /= 26)
        tag[i] = char('A' + hash % 26);
    return tag;
}

void PdfFontFile::write(PdfFile &file, int font, Deflater &deflater, FontEmbedding embedding) const
{
    const FT_Face face = m_face.get();
    // Reserved together because the objects refer to one another before they are written. Each
    // must be written below, or PdfFile::finish fails.
    const int descendant = file.reserve();
    const int descriptor = file.reserve();
    const int program = file.reserve();
    const int characters = file.reserve();
    const char *postScript = FT_Get_Postscript_Name(face);
    std::string baseName = postScript ? postScript : (face->family_name ? face->family_name : "Font");
    const double scale = 1000.0 / face->units_per_EM;
    const std::string subsetBytes = embedding == FontEmbedding::Subset ? subset() : std::string();
    // Only a real subset gets the tag. The name is settled before any object is written, since the
    // font, descendant and descriptor must all carry the same one.
    if (!subsetBytes.empty())
        baseName = subsetTag(baseName) + baseName;
    // A view only: subsetBytes or the shared program must live until the deflating below.
    const std::string_view fontProgram = subsetBytes.empty() ? m_program->whole() : std::string_view(subsetBytes);

    PdfBuffer b;
    b << "<< /Type /Font /Subtype /Type0 /BaseFont ";
    b.name(baseName) << " /Encoding /Identity-H /DescendantFonts [";
    b.integer(descendant) << " 0 R] /ToUnicode ";
    b.integer(characters) << " 0 R >>\n";
    file.writeObject(font, b.view());

    b.clear();
    b << "<< /Type /Font /Subtype " << (m_program->cff ? "/CIDFontType0" : "/CIDFontType2") << " /BaseFont ";
    b.name(baseName) << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    b.integer(descriptor) << " 0 R";
    // This entry applies to TrueType descendants only; it says that character ids are glyph ids.
    if (!m_program->cff)
        b << " /CIDToGIDMap /Identity";
    b << " /W " << widths() << " >>\n";
    file.writeObject(descendant, b.view());

    // Either table may be absent, which gives null; the angle and cap height below then use
    // substitutes.
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The flags are bits that add up: a fixed-width italic face gets 32 + 1 + 64 = 97.
    int flags = 32; // non-symbolic: Latin text
    if (FT_IS_FIXED_WIDTH(face))
        flags |= 1;
    if (italic)
        flags |= 64;
    b.clear();
    b << "<< /Type /FontDescriptor /FontName ";
    b.name(baseName) << " /Flags ";
    b.integer(flags) << " /FontBBox [";
    for (const FT_Pos v : {face->bbox.xMin, face->bbox.yMin, face->bbox.xMax, face->bbox.yMax}) {
        b.real(double(v) * scale) << ' ';
    }
    b << "] /ItalicAngle ";
    // The angle is 16.16 fixed point: -786432 is -12 degrees.
    b.real(post ? double(post->italicAngle) / 65536.0 : 0.0) << " /Ascent ";
    b.real(double(face->ascender) * scale) << " /Descent ";
    b.real(double(face->descender) * scale) << " /CapHeight ";
    // sCapHeight exists only from version 2 of the OS/2 table; for older ones the ascender takes
    // its place.
    b.real(double(os2 && os2->version >= 2 ? os2->sCapHeight : face->ascender) * scale) << " /StemV ";
    // The stem width is not measured: one of two set values is taken by the bold flag.
    b.integer((face->style_flags & FT_STYLE_FLAG_BOLD) ? 120 : 80)
        << (m_program->cff ? " /FontFile3 " : " /FontFile2 ");
    b.integer(program) << " 0 R >>\n";
    file.writeObject(descriptor, b.view());

    b.clear();
    if (m_program->cff) {
        b << " /Subtype /OpenType";
    } else {
        b << " /Length1 ";
        // /Length1 is the size before compression; writeStream adds /Length for the compressed
        // bytes.
        b.integer(qint64(fontProgram.size()));
    }
    b << " /Filter /FlateDecode";
    std::string deflated;
    // The font program gets its own deflater for the higher level; the caller's serves the
    // character map.
    Deflater(kFontDeflateLevel).deflate(fontProgram, deflated);
    file.writeStream(program, b.view(), deflated);

    deflater.deflate(toUnicode(), deflated);
    file.writeStream(characters, " /Filter /FlateDecode", deflated);
}

} // namespace korva::reporting
