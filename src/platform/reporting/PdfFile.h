#pragma once

#include <QString>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace korva::reporting {

// The file of a PDF being written: its objects go out in the order they are made, through a
// large buffer, and their offsets are kept for the cross-reference table written at the end.
// Failures throw korva::Error naming the file; a file that was not completed is removed.
class PdfFile {
public:
    explicit PdfFile(const QString &fileName);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    const QString &fileName() const { return m_fileName; }
    // The number of an object to be written later, so that others can refer to it first.
    int reserve();
    void write(std::string_view bytes);
    // The object `number`, `body` being all of it between "n 0 obj" and "endobj".
    void writeObject(int number, std::string_view body);
    // The object `number` as a stream: `dictionary` holds its entries but /Length.
    void writeStream(int number, std::string_view dictionary, std::string_view data);
    // Writes the cross-reference table and trailer and closes the file.
    void finish(int catalog, int info);

private:
    // Starts the object `number` ("n 0 obj") at the current offset; `end` closes it.
    void begin(int number);
    void end();
    [[noreturn]] void fail(int error);

    struct Closer {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    QString m_fileName;
    std::unique_ptr<std::FILE, Closer> m_file;
    std::unique_ptr<char[]> m_buffer;
    bool m_removeUnlessDone = false; // only a regular file that we created or replaced
    bool m_done = false;
    quint64 m_offset = 0;
    std::vector<quint64> m_offsets; // by object number; 0 while not written
};

} // namespace korva::reporting
