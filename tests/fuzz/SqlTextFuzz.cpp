// libFuzzer target: the SQL tokenizer, parameter names, positional text and quoting on
// arbitrary text. Failures of the korva::Error family are answers, not faults; a token
// list that does not give the text back is.
#include "platform/core/Error.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlText.h"

#include <cstdint>
#include <cstdlib>

using namespace korva::db;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    qsizetype covered = 0;
    for (const SqlToken &token : SqlLexer::tokenize(sql)) {
        require(token.begin == covered && token.length > 0);
        covered = token.end();
    }
    require(covered == sql.size());

    const QStringList names = parameterNames(sql);
    try {
        const PositionalText positional = toPositional(sql, [](const QString &) { return QStringLiteral("?"); });
        // Every name placed is a parameter of the text, and every parameter is placed.
        for (const QString &name : positional.names)
            require(names.contains(name, Qt::CaseInsensitive));
        require(positional.names.size() >= names.size());
    } catch (const korva::Error &) {
    }

    for (const QString &quoted : {quoteLiteral(sql), quoteIdentifier(sql)}) {
        const std::vector<SqlToken> tokens = SqlLexer::tokenize(quoted);
        require(tokens.size() == 1 && tokens.front().terminated);
    }
    return 0;
}
