#pragma once

#include <csignal>
#include <sys/resource.h>

namespace korva::test {

// A full disk, as a process sees it: no file grows past `bytes`, and a write that would fails
// with EFBIG instead of killing the process with SIGXFSZ. In the test's own process while it
// lives; apply() alone, in a child about to start (it only makes calls a child may make there).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        apply(bytes);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    static void apply(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlimit m_previousLimit{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace korva::test
