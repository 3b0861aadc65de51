#pragma once

#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace korva::reporting {

// libdeflate's whole-buffer deflate at one level, its compressor kept from one stream to the
// next: setting it up anew for every page would cost more than deflating a small page.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // `data` deflated (zlib format, as /FlateDecode reads it) into `out`, replacing its bytes.
    void deflate(std::string_view data, std::string &out);

private:
    libdeflate_compressor *m_compressor;
};

} // namespace korva::reporting
