#include "platform/reporting/PdfWriter.h"

#include "platform/core/Error.h"
#include "platform/core/SerialWorker.h"
#include "platform/reporting/Deflater.h"
#include "platform/reporting/OutlineNesting.h"
#include "platform/reporting/PdfBuffer.h"
#include "platform/reporting/PdfFile.h"
#include "platform/reporting/PdfFontFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace korva::reporting {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// Page content deflated fast: libdeflate's level 1 makes it five times smaller than stored in
// about half the time of zlib's level 1, and 9 % smaller than that (docs/PERFORMANCE.md).
constexpr int kContentDeflateLevel = 1;
// Pages laid out and waiting to be deflated and written by the writing thread: a page takes a
// quarter of a millisecond to lay out, so a few dozen let that thread lose the core for a
// scheduler's slice without stopping the layout. About 20 KB each.
constexpr size_t kPagesWaiting = 64;

qint64 thousandthsOfPoint(double mm) { return std::llround(mm * kPointsPerMm * 1000); }

void color(PdfBuffer &b, const QColor &c)
{
    b.thousandths(c.red() * 1000 / 255) << ' ';
    b.thousandths(c.green() * 1000 / 255) << ' ';
    b.thousandths(c.blue() * 1000 / 255) << " rg\n";
}

} // namespace

struct PdfWriter::State {
    // A font of the document: the file it draws with and its size and colour.
    struct Font {
        ReportFont font;
        PdfFontFile *file = nullptr;
        int object = 0;            // the file's font object
        qint64 ascent = 0;         // thousandths of a point
        std::vector<size_t> texts; // the page's texts in this font
    };
    struct FontFile {
        std::unique_ptr<PdfFontFile> file;
        int object = 0;
    };
    // An outline entry and where it points: a page object and a height on it.
    struct OutlineItem {
        int level;
        QString title;
        int page;
        qint64 top; // thousandths of a point from the bottom
    };

    explicit State(const QString &fileName) : file(fileName) {}

    PdfFile file;
    Deflater deflater{kContentDeflateLevel};
    handles::Library freetype;
    qint64 width = 0, height = 0; // thousandths of a point
    QString title;
    FontEmbedding embedding = FontEmbedding::Subset;
    bool finished = false;
    int pagesObject = 0, resourcesObject = 0;
    std::vector<int> pages;
    std::vector<FontFile> fontFiles;
    std::vector<Font> fonts; // by the document's font index
    // Image object numbers by QImage::cacheKey: an image that comes back is embedded once.
    std::unordered_map<qint64, int> images;
    // One per run of a group that asks for one, kept until finish() writes the outline: about
    // 110 bytes each with its title, so some 3 MB for the 25,000 materials of a 1,000,000-row
    // report grouped by material.
    std::vector<OutlineItem> outline;
    PdfBuffer content;
    std::string deflated;
    // Deflates and writes the pages' objects while the next page is laid out (unless they are
    // written in turn); every object goes to the file through send(), in order, until finish()
    // has waited for them. Last, so that it ends before what its jobs use.
    std::unique_ptr<SerialWorker> writing;

    void send(std::function<void()> job)
    {
        if (writing)
            writing->post(std::move(job));
        else
            job();
    }

    // The page's content and objects to the file: on the writing thread when there is one.
    void writePage(const Page &page, const std::vector<ReportFont> &reportFonts);
    void prepareFonts(const std::vector<ReportFont> &reportFonts);
    int image(const QImage &image);
    void addText(const Font &f, QStringView text);
    // The outline's objects; 0 when the document has no entries.
    int writeOutline();
};

PdfWriter::PdfWriter(const QString &fileName, const QSizeF &pageSizeMm, const QString &title, FontEmbedding embedding,
                     PdfWriting writing)
    : d(std::make_unique<State>(fileName))
{
    d->embedding = embedding;
    if (writing == PdfWriting::Alongside)
        d->writing = std::make_unique<SerialWorker>(kPagesWaiting);
    d->width = thousandthsOfPoint(pageSizeMm.width());
    d->height = thousandthsOfPoint(pageSizeMm.height());
    d->title = title;
    d->pagesObject = d->file.reserve();
    d->resourcesObject = d->file.reserve();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw Error(QStringLiteral("Cannot start FreeType to write the file %1").arg(fileName));
    d->freetype.reset(library);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::State::prepareFonts(const std::vector<ReportFont> &reportFonts)
{
    fonts.resize(std::max(fonts.size(), reportFonts.size()));
    for (size_t i = 0; i < reportFonts.size(); ++i) {
        Font &f = fonts[i];
        if (f.file && f.font == reportFonts[i])
            continue;
        const QByteArray path = PdfFontFile::pathFor(reportFonts[i]);
        auto known = std::find_if(fontFiles.begin(), fontFiles.end(),
                                  [&](const FontFile &ff) { return ff.file->path() == path; });
        if (known == fontFiles.end()) {
            fontFiles.push_back({std::make_unique<PdfFontFile>(freetype.get(), path), file.reserve()});
            known = fontFiles.end() - 1;
        }
        f.font = reportFonts[i];
        f.file = known->file.get();
        f.object = known->object;
        f.ascent = std::llround(f.file->ascent(f.font.pointSize) * 1000);
    }
}

int PdfWriter::State::image(const QImage &source)
{
    const auto known = images.find(source.cacheKey());
    if (known != images.end())
        return known->second;
    const bool alpha = source.hasAlphaChannel();
    const QImage pixels = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const size_t w = size_t(pixels.width()), h = size_t(pixels.height());
    std::string rgb(w * h * 3, '\0'), opacity(alpha ? w * h : 0, '\0');
    for (size_t y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(int(y)));
        for (size_t x = 0; x < w; ++x) {
            char *p = rgb.data() + (y * w + x) * 3;
            p[0] = char(qRed(row[x]));
            p[1] = char(qGreen(row[x]));
            p[2] = char(qBlue(row[x]));
            if (alpha)
                opacity[y * w + x] = char(qAlpha(row[x]));
        }
    }
    PdfBuffer dictionary;
    auto describe = [&](const char *colorSpace) {
        dictionary.clear();
        dictionary << " /Type /XObject /Subtype /Image /Width ";
        dictionary.integer(qint64(w)) << " /Height ";
        dictionary.integer(qint64(h)) << " /ColorSpace " << colorSpace << " /BitsPerComponent 8 /Filter /FlateDecode";
    };
    int mask = 0;
    std::string maskDictionary;
    if (alpha) {
        mask = file.reserve();
        describe("/DeviceGray");
        maskDictionary = dictionary.view();
    }
    const int object = file.reserve();
    describe("/DeviceRGB");
    if (alpha) {
        dictionary << " /SMask ";
        dictionary.integer(mask) << " 0 R";
    }
    if (mask) {
        deflater.deflate(opacity, deflated);
        file.writeStream(mask, maskDictionary, deflated);
    }
    deflater.deflate(rgb, deflated);
    file.writeStream(object, dictionary.view(), deflated);
    images.emplace(source.cacheKey(), object);
    return object;
}

void PdfWriter::State::addText(const Font &f, QStringView text)
{
    content << '(';
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        content.glyph(f.file->use(c));
    }
    content << ") Tj\n";
}

void PdfWriter::write(Page page, const std::vector<ReportFont> &fonts)
{
    State &s = *d;
    // Refused at once, as the file refuses it, rather than by the writing thread later.
    if (s.finished)
        s.file.write({});
    s.send([&s, page = std::move(page), fonts] { s.writePage(page, fonts); });
}

void PdfWriter::State::writePage(const Page &page, const std::vector<ReportFont> &reportFonts)
{
    PdfBuffer &c = content;
    c.clear();
    for (const Page::Fill &f : page.fills) {
        if (f.color.alpha() == 0)
            continue;
        color(c, f.color);
        c.thousandths(thousandthsOfPoint(f.rect.x())) << ' ';
        c.thousandths(height - thousandthsOfPoint(f.rect.bottom())) << ' ';
        c.thousandths(thousandthsOfPoint(f.rect.width())) << ' ';
        c.thousandths(thousandthsOfPoint(f.rect.height())) << " re f\n";
    }
    for (const Page::Image &i : page.images) {
        if (i.image.isNull())
            continue;
        const int object = image(i.image);
        c << "q ";
        c.thousandths(thousandthsOfPoint(i.rect.width())) << " 0 0 ";
        c.thousandths(thousandthsOfPoint(i.rect.height())) << ' ';
        c.thousandths(thousandthsOfPoint(i.rect.x())) << ' ';
        c.thousandths(height - thousandthsOfPoint(i.rect.bottom())) << " cm /I";
        c.integer(object) << " Do Q\n";
    }
    double weight = -1;
    for (const Page::Rule &r : page.rules) {
        if (r.weightPoints != weight) {
            weight = r.weightPoints;
            c.real(weight) << " w\n";
        }
        c.thousandths(thousandthsOfPoint(r.line.x1())) << ' ';
        c.thousandths(height - thousandthsOfPoint(r.line.y1())) << " m ";
        c.thousandths(thousandthsOfPoint(r.line.x2())) << ' ';
        c.thousandths(height - thousandthsOfPoint(r.line.y2())) << " l S\n";
    }

    // One text object per font and page, each text placed by a move from the one before;
    // the moves are differences of rounded positions, so no error adds up along the page.
    prepareFonts(reportFonts);
    for (size_t i = 0; i < page.texts.size(); ++i)
        fonts[page.texts[i].font].texts.push_back(i);
    for (Font &f : fonts) {
        if (f.texts.empty())
            continue;
        c << "BT /F";
        c.integer(f.object) << ' ';
        c.real(f.font.pointSize) << " Tf\n";
        color(c, f.font.color);
        qint64 x = 0, y = 0;
        for (const size_t i : f.texts) {
            const Page::Text &t = page.texts[i];
            const qint64 tx = thousandthsOfPoint(t.x);
            const qint64 ty = height - thousandthsOfPoint(t.y) - f.ascent;
            c.thousandths(tx - x) << ' ';
            c.thousandths(ty - y) << " Td ";
            x = tx;
            y = ty;
            addText(f, page.text(t));
        }
        c << "ET\n";
        f.texts.clear();
    }

    const int contents = file.reserve();
    const int pageObject = file.reserve();
    PdfBuffer b;
    b << "<< /Type /Page /Parent ";
    b.integer(pagesObject) << " 0 R /MediaBox [0 0 ";
    b.thousandths(width) << ' ';
    b.thousandths(height) << "] /Resources ";
    b.integer(resourcesObject) << " 0 R /Contents ";
    b.integer(contents) << " 0 R >>\n";
    deflater.deflate(c.view(), deflated);
    file.writeStream(contents, " /Filter /FlateDecode", deflated);
    file.writeObject(pageObject, b.view());
    pages.push_back(pageObject);
    for (const Page::OutlineEntry &entry : page.outline)
        outline.push_back({entry.level, entry.title, pageObject, height - thousandthsOfPoint(entry.y)});
}

// Every entry open: a group's entries show beneath it, as in the preview's list.
int PdfWriter::State::writeOutline()
{
    if (outline.empty())
        return 0;
    // Links between entries by index in `outline`; the last slot stands for the root.
    struct Links {
        int object = 0;
        int parent = -1, previous = -1, next = -1, first = -1, last = -1;
        qint64 count = 0; // entries beneath, all shown
    };
    const int root = int(outline.size());
    std::vector<Links> links(outline.size() + 1);
    links[size_t(root)].object = file.reserve();
    OutlineNesting nesting;
    for (int i = 0; i < root; ++i) {
        Links &entry = links[size_t(i)];
        entry.object = file.reserve();
        entry.parent = nesting.add(outline[size_t(i)].level);
        if (entry.parent < 0)
            entry.parent = root;
        Links &parent = links[size_t(entry.parent)];
        if (parent.last >= 0) {
            links[size_t(parent.last)].next = i;
            entry.previous = parent.last;
        } else {
            parent.first = i;
        }
        parent.last = i;
        for (int p = entry.parent; p >= 0; p = links[size_t(p)].parent)
            ++links[size_t(p)].count;
    }
    PdfBuffer b;
    auto reference = [&](const char *key, int index) {
        if (index < 0)
            return;
        b << key << ' ';
        b.integer(links[size_t(index)].object) << " 0 R";
    };
    auto family = [&](const Links &l) {
        reference(" /First", l.first);
        reference(" /Last", l.last);
        if (l.count > 0) {
            b << " /Count ";
            b.integer(l.count);
        }
    };
    for (int i = 0; i < root; ++i) {
        const Links &l = links[size_t(i)];
        b.clear();
        b << "<< /Title ";
        b.utf16Text(outline[size_t(i)].title);
        reference(" /Parent", l.parent);
        reference(" /Prev", l.previous);
        reference(" /Next", l.next);
        family(l);
        b << " /Dest [";
        b.integer(outline[size_t(i)].page) << " 0 R /XYZ 0 ";
        b.thousandths(outline[size_t(i)].top) << " null] >>\n";
        file.writeObject(l.object, b.view());
    }
    b.clear();
    b << "<< /Type /Outlines";
    family(links[size_t(root)]);
    b << " >>\n";
    file.writeObject(links[size_t(root)].object, b.view());
    return links[size_t(root)].object;
}

void PdfWriter::finish()
{
    State &s = *d;
    if (s.writing)
        s.writing->wait();
    s.finished = true;
    for (const State::FontFile &f : s.fontFiles)
        f.file->write(s.file, f.object, s.deflater, s.embedding);

    // One resource dictionary for every page: the fonts and images of the whole document.
    PdfBuffer b;
    b << "<< /Font <<";
    for (const State::FontFile &f : s.fontFiles) {
        b << " /F";
        b.integer(f.object) << ' ';
        b.integer(f.object) << " 0 R";
    }
    b << " >> /XObject <<";
    for (const auto &[key, object] : s.images) {
        b << " /I";
        b.integer(object) << ' ';
        b.integer(object) << " 0 R";
    }
    b << " >> >>\n";
    s.file.writeObject(s.resourcesObject, b.view());

    b.clear();
    b << "<< /Type /Pages /Count ";
    b.integer(qint64(s.pages.size())) << " /Kids [";
    for (const int p : s.pages) {
        b.integer(p) << " 0 R ";
    }
    b << "] >>\n";
    s.file.writeObject(s.pagesObject, b.view());

    const int outline = s.writeOutline();
    const int catalog = s.file.reserve();
    b.clear();
    b << "<< /Type /Catalog /Pages ";
    b.integer(s.pagesObject) << " 0 R";
    if (outline) {
        b << " /Outlines ";
        b.integer(outline) << " 0 R /PageMode /UseOutlines";
    }
    b << " >>\n";
    s.file.writeObject(catalog, b.view());

    const int info = s.file.reserve();
    b.clear();
    b << "<< /Title ";
    b.utf16Text(s.title) << " /Creator (korva) >>\n";
    s.file.writeObject(info, b.view());

    s.file.finish(catalog, info);
}

} // namespace korva::reporting
