#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <memory>

namespace korva::reporting::handles {

// Owning handles of FreeType and fontconfig objects: each releases its object when it goes.
template <auto Release>
struct Releaser {
    template <class T>
    void operator()(T *handle) const
    {
        Release(handle);
    }
};

using Pattern = std::unique_ptr<FcPattern, Releaser<FcPatternDestroy>>;
using Library = std::unique_ptr<FT_LibraryRec_, Releaser<FT_Done_FreeType>>;
using Face = std::unique_ptr<FT_FaceRec_, Releaser<FT_Done_Face>>;

} // namespace korva::reporting::handles
