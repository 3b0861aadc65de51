#include "platform/reporting/Deflater.h"

#include "platform/core/Error.h"

#include <libdeflate.h>

namespace korva::reporting {

Deflater::Deflater(int level) : m_compressor(libdeflate_alloc_compressor(level))
{
    if (!m_compressor)
        throw Error(QStringLiteral("Cannot start deflate at level %1").arg(level));
}

Deflater::~Deflater() { libdeflate_free_compressor(m_compressor); }

void Deflater::deflate(std::string_view data, std::string &out)
{
    out.resize(libdeflate_zlib_compress_bound(m_compressor, data.size()));
    // The bound leaves room for the whole stream, so a result of 0 is a failure of the library.
    const size_t written = libdeflate_zlib_compress(m_compressor, data.data(), data.size(), out.data(), out.size());
    if (written == 0)
        throw Error(QStringLiteral("Deflate failed on %1 bytes").arg(data.size()));
    out.resize(written);
}

} // namespace korva::reporting
