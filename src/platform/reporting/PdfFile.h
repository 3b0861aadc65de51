#pragma once

#include "platform/core/ReplacingFile.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace korva::reporting {

// The file of a PDF being written: its objects go out in the order they are made, through a
// large buffer, and their offsets are kept for the cross-reference table written at the end.
// Numbers may be reserved on one thread while objects are written on another.
// The file is written beside the target and replaces it only when finished: failures throw
// korva::Error naming the file, and leave the target as it was.
class PdfFile {
public:
    explicit PdfFile(const QString &fileName);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    const QString &fileName() const { return m_target.target(); }
    // The number of an object to be written later, so that others can refer to it first.
    int reserve();
    void write(std::string_view bytes);
    // The object `number`, `body` being all of it between "n 0 obj" and "endobj".
    void writeObject(int number, std::string_view body);
    // The object `number` as a stream: `dictionary` holds its entries but /Length.
    void writeStream(int number, std::string_view dictionary, std::string_view data);
    // Writes the cross-reference table and trailer, closes the file and puts it in place.
    void finish(int catalog, int info);

private:
    // Starts the object `number` ("n 0 obj") at the current offset; `end` closes it.
    void begin(int number);
    void end();

    struct Closer {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    ReplacingFile m_target;
    std::unique_ptr<char[]> m_buffer; // the stream's, so it outlives the stream
    std::unique_ptr<std::FILE, Closer> m_file;
    quint64 m_offset = 0;
    std::vector<quint64> m_offsets;     // by object number; 0 while not written
    std::atomic<int> m_lastReserved{0}; // object 0 is the head of the free list
};

} // namespace korva::reporting
