#include "platform/reporting/Deflater.h"

#include "platform/core/Error.h"

namespace korva::reporting {

Deflater::Deflater(int level)
{
    if (deflateInit(&m_stream, level) != Z_OK)
        throw Error(QStringLiteral("Cannot start zlib's deflate: out of memory"));
}

Deflater::~Deflater() { deflateEnd(&m_stream); }

void Deflater::deflate(std::string_view data, std::string &out)
{
    deflateReset(&m_stream);
    out.resize(deflateBound(&m_stream, uLong(data.size())));
    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    m_stream.avail_in = uInt(data.size());
    m_stream.next_out = reinterpret_cast<Bytef *>(out.data());
    m_stream.avail_out = uInt(out.size());
    // The bound leaves room for the whole stream, so one call finishes it.
    if (::deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
        throw Error(QStringLiteral("zlib's deflate failed: %1").arg(QString::fromUtf8(m_stream.msg ? m_stream.msg : "")));
    out.resize(m_stream.total_out);
}

} // namespace korva::reporting
