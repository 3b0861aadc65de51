#include "platform/reporting/PdfFile.h"

#include "platform/core/Error.h"
#include "platform/reporting/PdfBuffer.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace korva::reporting {

namespace {
constexpr size_t kBufferSize = 1 << 20;
// The binary comment tells transfer programs that the file is not text.
constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
} // namespace

PdfFile::PdfFile(const QString &fileName)
    : m_fileName(fileName)
    , m_offsets(1, 0) // object 0 is the head of the free list
{
    const QByteArray path = QFile::encodeName(fileName);
    m_file.reset(std::fopen(path.constData(), "wb"));
    if (!m_file)
        fail(errno);
    struct stat info {};
    m_removeUnlessDone = fstat(fileno(m_file.get()), &info) == 0 && S_ISREG(info.st_mode);
    m_buffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(m_file.get(), m_buffer.get(), _IOFBF, kBufferSize);
    write(kHeader);
}

PdfFile::~PdfFile()
{
    m_file.reset();
    if (!m_done && m_removeUnlessDone)
        QFile::remove(m_fileName);
}

void PdfFile::fail(int error)
{
    throw Error(QStringLiteral("Cannot write the file %1: %2").arg(m_fileName, QString::fromLocal8Bit(std::strerror(error))));
}

int PdfFile::reserve()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfFile::write(std::string_view bytes)
{
    if (!m_file)
        throw Error(QStringLiteral("The file %1 is already complete").arg(m_fileName));
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size())
        fail(errno);
    m_offset += bytes.size();
}

void PdfFile::begin(int number)
{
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
    write("\nendstream\n");
    end();
}

void PdfFile::finish(int catalog, int info)
{
    const quint64 xref = m_offset;
    PdfBuffer b;
    b << "xref\n0 ";
    b.integer(qint64(m_offsets.size())) << "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] == 0)
            throw Error(QStringLiteral("The file %1: object %2 was never written").arg(m_fileName).arg(i));
        // Every entry is ten digits of offset, the generation and a two-byte end of line.
        char entry[21];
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
        fail(errno);
    std::FILE *f = m_file.release();
    if (std::fclose(f) != 0)
        fail(errno);
    m_done = true;
}

} // namespace korva::reporting
