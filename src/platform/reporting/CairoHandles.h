#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace korva::reporting::cairo {

// Owning handles of cairo and fontconfig objects: each releases its reference when it goes.
template <auto Release>
struct Releaser {
    template <class T>
    void operator()(T *handle) const
    {
        Release(handle);
    }
};

using Surface = std::unique_ptr<cairo_surface_t, Releaser<cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Releaser<cairo_destroy>>;
using FontFace = std::unique_ptr<cairo_font_face_t, Releaser<cairo_font_face_destroy>>;
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, Releaser<cairo_scaled_font_destroy>>;
using FontOptions = std::unique_ptr<cairo_font_options_t, Releaser<cairo_font_options_destroy>>;
using Pattern = std::unique_ptr<FcPattern, Releaser<FcPatternDestroy>>;

} // namespace korva::reporting::cairo
