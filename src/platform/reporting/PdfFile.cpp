/*
 * Writes a PDF from front to back and counts the bytes itself, so that the cross-reference table
 * needs no seeking. Each object passes through begin, which records the current offset, and write,
 * which advances it. Numbers come from reserve and may be written in any order, but all of them
 * must be written before finish. Once finish has closed the stream, write refuses further bytes.
 */
#include "platform/reporting/PdfFile.h"

#include "platform/reporting/PdfBuffer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korva::reporting {

namespace {
constexpr size_t kBufferSize = 1 << 20;
// The binary comment tells transfer programs that the file is not text.
constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
} // namespace

PdfFile::PdfFile(const QString &fileName) : m_target(fileName), m_offsets(1, 0) // object 0 is the head of the free list
{
    // fclose closes the descriptor its stream holds, so the stream gets a duplicate and m_target
    // keeps its own.
    const int descriptor = ::dup(m_target.descriptor());
    if (descriptor < 0)
        m_target.failWithErrno(errno);
    m_file.reset(::fdopen(descriptor, "wb"));
    if (!m_file) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(descriptor);
        m_target.failWithErrno(error);
    }
    m_buffer = std::make_unique<char[]>(kBufferSize);
    // setvbuf must come before any output on the stream, so the header follows it.
    std::setvbuf(m_file.get(), m_buffer.get(), _IOFBF, kBufferSize);
    write(kHeader);
}

PdfFile::~PdfFile() = default;

int PdfFile::reserve() { return ++m_lastReserved; }

void PdfFile::write(std::string_view bytes)
{
    if (!m_file)
        m_target.fail(QStringLiteral("it is already complete"));
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size())
        m_target.failWithErrno(errno);
    m_offset += bytes.size();
}

void PdfFile::begin(int number)
{
    // Numbers can arrive out of order. The gaps stay 0, an offset no object can have because the
    // header comes first.
    if (m_offsets.size() <= size_t(number))
        m_offsets.resize(size_t(number) + 1, 0);
    m_offsets[size_t(number)] = m_offset;
    PdfBuffer b;
    b.integer(number) << " 0 obj\n";
    write(b.view());
}

void PdfFile::end() { write("endobj\n"); }

void PdfFile::writeObject(int number, std::string_view body)
{
    begin(number);
    write(body);
    end();
}

void PdfFile::writeStream(int number, std::string_view dictionary, std::string_view data)
{
    begin(number);
    PdfBuffer b;
    b << "<<" << dictionary << " /Length ";
    b.integer(qint64(data.size())) << " >>\nstream\n";
    write(b.view());
    write(data);
    // The line end before endstream is not counted in /Length.
    write("\nendstream\n");
    end();
}

void PdfFile::finish(int catalog, int info)
{
    const quint64 xref = m_offset;
    // Makes room for numbers reserved but never begun, so that the loop below reports them.
    m_offsets.resize(size_t(m_lastReserved) + 1, 0);
    PdfBuffer b;
    b << "xref\n0 ";
    b.integer(qint64(m_offsets.size())) << "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] == 0)
            m_target.fail(QStringLiteral("object %1 was never written").arg(i));
        // Every entry is ten digits of offset, the generation and a two-byte end of line.
        char entry[21];
        // Filled from the last digit, which pads with zeros: 1234 becomes 0000001234.
        quint64 offset = m_offsets[i];
        for (int digit = 9; digit >= 0; --digit, offset /= 10)
            entry[digit] = char('0' + offset % 10);
        std::memcpy(entry + 10, " 00000 n \n", 10);
        b << std::string_view(entry, 20);
    }
    b << "trailer\n<< /Size ";
    b.integer(qint64(m_offsets.size())) << " /Root ";
    b.integer(catalog) << " 0 R /Info ";
    b.integer(info) << " 0 R >>\nstartxref\n";
    b.integer(qint64(xref)) << "\n%%EOF\n";
    write(b.view());
    if (std::fflush(m_file.get()) != 0)
        m_target.failWithErrno(errno);
    // Released before closing: if fclose fails, Closer must not close the stream a second time.
    std::FILE *f = m_file.release();
    if (std::fclose(f) != 0)
        m_target.failWithErrno(errno);
    m_target.commit();
}

} // namespace korva::reporting
