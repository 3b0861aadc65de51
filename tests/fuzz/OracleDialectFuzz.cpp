// libFuzzer target: the Oracle-dialect adapter on arbitrary text, for both engines. A
// refusal (korva::Error) is an answer; a crash, a hang or a sanitizer report is a fault.
#include "platform/core/Error.h"
#include "platform/db/OracleDialect.h"

#include <cstdint>

using namespace korva::db;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        try {
            adaptToDialect(sql, dialect);
        } catch (const korva::Error &) {
        }
    }
    return 0;
}
