#pragma once

#include <string>
#include <string_view>
#include <zlib.h>

namespace korva::reporting {

// zlib's deflate at one level, its state kept from one stream to the next: setting it up
// anew for every page would cost more than deflating a small page.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // `data` deflated (zlib format, as /FlateDecode reads it) into `out`, replacing its bytes.
    void deflate(std::string_view data, std::string &out);

private:
    z_stream m_stream{};
};

} // namespace korva::reporting
