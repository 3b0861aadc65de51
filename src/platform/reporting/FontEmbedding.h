#pragma once

namespace korva::reporting {

// How a PDF carries the font files it draws with.
enum class FontEmbedding {
    Subset, // only the glyphs the document uses, the name tagged as a subset
    Whole,  // every glyph of the file: files several times larger, for comparison
};

} // namespace korva::reporting
