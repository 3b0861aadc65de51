/*
 * Draws laid-out pages into a PDF file through cairo, converting millimetres to points on the way.
 * Each write() first closes the page before it, then paints fills, images, rules and text in that
 * order, so later kinds lie on top. Fonts, glyph lookups and recent image surfaces live in State
 * and carry over from page to page, which spares repeated work. finish() closes the last page and
 * reports whether the file could be written; it must come after the last write(), since it gives
 * up the context and the surface.
 */
#include "platform/reporting/CairoPdfWriter.h"

#include "platform/core/Error.h"
#include "platform/reporting/CairoHandles.h"

#include <QFile>
#include <QImage>
#include <array>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unordered_map>

namespace korva::reporting {

namespace {

// cairo and fontconfig keep caches for the life of the process. A host may unload the module and
// this library with it: those two stay loaded, so that their caches are not stranded.
[[maybe_unused]] const bool kCairoStaysLoaded = [] {
    // RTLD_NOLOAD brings in nothing new: the call only adds RTLD_NODELETE to a library already in
    // the process.
    for (const char *name : {"libcairo.so.2", "libfontconfig.so.1"})
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}();

// An inch is 72 points or 25.4 mm, so a width of 210 mm comes to about 595.28 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Glyph 0 is a real result, the missing glyph, so "not looked up" needs a value outside the valid
// indexes.
constexpr long kNotLookedUp = -1;

QString statusText(cairo_status_t status) { return QString::fromUtf8(cairo_status_to_string(status)); }

void setColor(cairo_t *cr, const QColor &c) { cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF()); }

QRectF points(const QRectF &mm)
{
    return QRectF(mm.x() * kPointsPerMm, mm.y() * kPointsPerMm, mm.width() * kPointsPerMm, mm.height() * kPointsPerMm);
}

// The face that Qt draws the font with: the same family, weight and slant resolved by
// fontconfig, which Qt uses too, so the same file.
cairo::FontFace fontFace(const ReportFont &rf)
{
    const QByteArray family = rf.qfont(rf.pointSize).family().toUtf8();
    cairo::Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, rf.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, rf.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig expects both substitutions before the match: the first applies the configured
    // aliases and rules, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    cairo::Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        throw Error(QStringLiteral("No font file for %1").arg(QString::fromUtf8(family)));
    return cairo::FontFace(cairo_ft_font_face_create_for_pattern(match.get()));
}

} // namespace

struct CairoPdfWriter::State {
    struct Font {
        ReportFont font;
        cairo::ScaledFont scaled;
        double ascent = 0;                 // points
        std::array<long, 256> glyph{};     // of a Latin-1 character; kNotLookedUp at first
        std::array<double, 256> advance{}; // points
        std::vector<cairo_glyph_t> run;    // the page's glyphs in this font
    };

    QString fileName;
    cairo::Surface surface;
    cairo::Context cr;
    std::vector<std::unique_ptr<Font>> fonts; // by the document's font index
    // The images of this page and of the one before, by QImage::cacheKey. An image that
    // comes back later is made again; its cairo id keeps it embedded once in the file.
    std::unordered_map<qint64, cairo::Surface> images, previousImages;
    // True once a page has been begun; that page still awaits its cairo_show_page.
    bool started = false;

    void prepareFonts(const std::vector<ReportFont> &reportFonts);
    void lookUp(Font &f, char16_t c);
    void addText(Font &f, QStringView text, double x, double y);
    cairo_surface_t *imageSurface(const QImage &image);
};

CairoPdfWriter::CairoPdfWriter(const QString &fileName, const QSizeF &pageSizeMm, const QString &title)
    : d(std::make_unique<State>())
{
    d->fileName = fileName;
    // A PDF surface is measured in points, and all drawing below uses the same unit.
    d->surface.reset(cairo_pdf_surface_create(QFile::encodeName(fileName).constData(),
                                              pageSizeMm.width() * kPointsPerMm, pageSizeMm.height() * kPointsPerMm));
    if (cairo_surface_status(d->surface.get()) != CAIRO_STATUS_SUCCESS)
        throw Error(QStringLiteral("Cannot write the file %1").arg(fileName));
    cairo_pdf_surface_set_metadata(d->surface.get(), CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(d->surface.get(), CAIRO_PDF_METADATA_CREATOR, "korva");
    d->cr.reset(cairo_create(d->surface.get()));
}

CairoPdfWriter::~CairoPdfWriter() = default;

void CairoPdfWriter::State::prepareFonts(const std::vector<ReportFont> &reportFonts)
{
    // The list never shrinks: a font index that a later page does not supply keeps its font and
    // its lookups.
    fonts.resize(std::max(fonts.size(), reportFonts.size()));
    for (size_t i = 0; i < reportFonts.size(); ++i) {
        std::unique_ptr<Font> &slot = fonts[i];
        // An unchanged font at the same index keeps its scaled font and glyph tables; a changed
        // one is built anew.
        if (slot && slot->font == reportFonts[i])
            continue;
        const ReportFont &rf = reportFonts[i];
        const cairo::FontFace face = fontFace(rf);
        // With the point size as font matrix and an identity transformation, the extents and
        // advances come out directly in points.
        cairo_matrix_t size, ctm;
        cairo_matrix_init_scale(&size, rf.pointSize, rf.pointSize);
        cairo_matrix_init_identity(&ctm);
        // Unhinted outlines and metrics, as Qt measures them.
        const cairo::FontOptions options(cairo_font_options_create());
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        auto f = std::make_unique<Font>();
        f->font = rf;
        f->scaled.reset(cairo_scaled_font_create(face.get(), &size, &ctm, options.get()));
        if (const cairo_status_t s = cairo_scaled_font_status(f->scaled.get()))
            throw Error(QStringLiteral("Font %1: %2").arg(rf.family, statusText(s)));
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(f->scaled.get(), &extents);
        f->ascent = extents.ascent;
        f->glyph.fill(kNotLookedUp);
        // Stored only when complete, so an exception above leaves the slot as it was.
        slot = std::move(f);
    }
}

// Fills the glyph and advance tables for one character. The tables have 256 entries, so c must not
// exceed 0xff; addText sees to that.
void CairoPdfWriter::State::lookUp(Font &f, char16_t c)
{
    const QByteArray utf8 = QString(QChar(c)).toUtf8();
    cairo_glyph_t *found = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(f.scaled.get(), 0, 0, utf8.constData(), int(utf8.size()), &found, &count, nullptr,
                                     nullptr, nullptr);
    // A character that does not map to exactly one glyph gets glyph 0, and the advance stored
    // below is then that glyph's.
    cairo_glyph_t g{count == 1 ? found[0].index : 0, 0, 0};
    cairo_glyph_free(found);
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(f.scaled.get(), &g, 1, &extents);
    f.glyph[c] = long(g.index);
    f.advance[c] = extents.x_advance;
}

// Appends the glyphs of one text to the font's run; nothing is drawn yet. x and y are the start of
// the baseline in points.
void CairoPdfWriter::State::addText(Font &f, QStringView text, double x, double y)
{
    // A single character above 0xff sends the whole text down the cairo path, so one text never
    // mixes the two ways of placing glyphs.
    for (const QChar c : text) {
        if (c.unicode() <= 0xff)
            continue;
        // Outside Latin-1 cairo maps the whole text through the face's character map.
        const QByteArray utf8 = text.toUtf8();
        cairo_glyph_t *mapped = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(f.scaled.get(), x, y, utf8.constData(), int(utf8.size()), &mapped, &count,
                                             nullptr, nullptr, nullptr)
            == CAIRO_STATUS_SUCCESS)
            f.run.insert(f.run.end(), mapped, mapped + count);
        cairo_glyph_free(mapped);
        return;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (f.glyph[u] == kNotLookedUp)
            lookUp(f, u);
        f.run.push_back({static_cast<unsigned long>(f.glyph[u]), x, y});
        // With x at 100 and advances of 6 and 3, the glyphs stand at 100 and 106, and the pen ends
        // at 109.
        x += f.advance[u];
    }
}

// Gives the surface for an image, converting it only when neither this page nor the one before
// used it. The map keeps ownership, so the caller must not destroy the pointer.
cairo_surface_t *CairoPdfWriter::State::imageSurface(const QImage &image)
{
    const qint64 key = image.cacheKey();
    if (const auto it = images.find(key); it != images.end())
        return it->second.get();
    // Moving the surface on keeps it alive while successive pages use it: a logo on pages 1 to 3
    // is converted once. The emptied entry left behind does no harm, because images is searched
    // first.
    if (const auto it = previousImages.find(key); it != previousImages.end())
        return images.emplace(key, std::move(it->second)).first->second.get();
    const bool alpha = image.hasAlphaChannel();
    // These Qt formats have the same 32-bit pixel layout as the cairo formats chosen below, so
    // rows can be copied as they are.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    cairo::Surface s(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, pixels.width(),
                                                pixels.height()));
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise it may go on using stale contents.
    cairo_surface_flush(s.get());
    unsigned char *data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // Copied row by row because the two strides may differ; only the 4 bytes per pixel are taken,
    // without padding.
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(data + ptrdiff_t(row) * stride, pixels.constScanLine(row), size_t(pixels.width()) * 4);
    cairo_surface_mark_dirty(s.get());
    const QByteArray text = "korva-image-" + QByteArray::number(key);
    // Allocated with malloc because cairo releases it through std::free together with the surface.
    // If attaching fails, ownership stays here and it is freed at once.
    auto *id = static_cast<unsigned char *>(std::malloc(size_t(text.size())));
    std::memcpy(id, text.constData(), size_t(text.size()));
    if (cairo_surface_set_mime_data(s.get(), CAIRO_MIME_TYPE_UNIQUE_ID, id, unsigned(text.size()), std::free, id))
        std::free(id);
    return images.emplace(key, std::move(s)).first->second.get();
}

void CairoPdfWriter::write(const Page &page, const std::vector<ReportFont> &fonts)
{
    cairo_t *cr = d->cr.get();
    // The previous page is closed only now that another follows, so no empty page arises before
    // the first or after the last.
    if (d->started)
        cairo_show_page(cr);
    d->started = true;
    // Surfaces from two pages back are released here unless the previous page used them again.
    d->previousImages = std::move(d->images);
    d->images.clear();
    for (const Page::Fill &f : page.fills) {
        const QRectF r = points(f.rect);
        setColor(cr, f.color);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr);
    }
    for (const Page::Image &i : page.images) {
        const QRectF r = points(i.rect);
        // Save and restore confine the shift, the scale and the image source to this one image.
        cairo_save(cr);
        cairo_translate(cr, r.x(), r.y());
        // One image pixel becomes one unit of the scaled space: 600 pixels across a rectangle 300
        // points wide give a factor of 0.5.
        cairo_scale(cr, r.width() / i.image.width(), r.height() / i.image.height());
        cairo_set_source_surface(cr, d->imageSurface(i.image), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Rules are black; without this they would take the colour of the last fill.
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Page::Rule &r : page.rules) {
        cairo_set_line_width(cr, r.weightPoints);
        cairo_move_to(cr, r.line.x1() * kPointsPerMm, r.line.y1() * kPointsPerMm);
        cairo_line_to(cr, r.line.x2() * kPointsPerMm, r.line.y2() * kPointsPerMm);
        cairo_stroke(cr);
    }
    // One run of glyphs per font and page: cairo records and replays each drawing operation
    // of a page, so fewer, longer ones make the file much faster.
    d->prepareFonts(fonts);
    for (const Page::Text &t : page.texts) {
        State::Font &f = *d->fonts[t.font];
        // The page gives the top of the text, while glyphs sit on the baseline: 10 mm is 28.35
        // points, and with an ascent of 9 the baseline lies at 37.35.
        d->addText(f, page.text(t), t.x * kPointsPerMm, t.y * kPointsPerMm + f.ascent);
    }
    // Runs are painted by font index, not in the order of the page's texts, which matters where
    // texts in different fonts overlap.
    for (const auto &f : d->fonts) {
        if (!f || f->run.empty())
            continue;
        cairo_set_scaled_font(cr, f->scaled.get());
        setColor(cr, f->font.color);
        cairo_show_glyphs(cr, f->run.data(), int(f->run.size()));
        // Without this the next page would repeat these glyphs; the vector keeps its memory for
        // reuse.
        f->run.clear();
    }
}

void CairoPdfWriter::finish()
{
    if (d->started)
        cairo_show_page(d->cr.get());
    // The context holds a reference to the surface, so it goes before the surface is finished.
    d->cr.reset();
    cairo_surface_finish(d->surface.get());
    // Finishing writes out the rest of the document, so errors can still arise there. The status
    // is therefore read after it, and before the surface is released.
    const cairo_status_t status = cairo_surface_status(d->surface.get());
    d->surface.reset();
    if (status != CAIRO_STATUS_SUCCESS)
        throw Error(QStringLiteral("Cannot write the file %1: %2").arg(d->fileName, statusText(status)));
}

} // namespace korva::reporting
