/*
 * Builds CSV text in memory and writes it to a file descriptor in blocks of about one megabyte.
 * The constructor queues the title line, linha() turns one query row into fields through texto()
 * and campo(), and escrever() empties the buffer whenever a finished line brings it to kBuffer.
 * concluir() has to be the last call, since it writes the remaining tail before committing the
 * file.
 */
#include "report/ReportCsv.h"

#include "platform/db/Query.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace korva::report {

namespace {

using Tipo = AnaliticoLayouts::Coluna::Tipo;

constexpr qsizetype kBuffer = 1 << 20;

// A fixed number of decimals, never "-0.00".
QString numero(double value, int decimals)
{
    // Values that round to zero lose their sign first: -0.004 with 2 decimals scales to -0.4,
    // rounds to zero and prints as 0.00.
    const double scale = std::pow(10.0, decimals);
    if (std::round(value * scale) == 0)
        value = 0;
    return QString::number(value, 'f', decimals);
}

} // namespace

ReportCsv::ReportCsv(const QString &arquivo, QList<AnaliticoLayouts::Coluna> colunas)
    : m_arquivo(arquivo), m_colunas(std::move(colunas))
{
    m_buffer.reserve(kBuffer + 4096);
    for (qsizetype i = 0; i < m_colunas.size(); ++i)
        campo(m_colunas[i].titulo, i == 0);
    m_buffer.append("\r\n");
}

QString ReportCsv::texto(const AnaliticoLayouts::Coluna &coluna, db::Query &relatorio, int indice,
                         const QString &contas)
{
    // Accounts come first because their index is -1, which names no field of the query.
    if (coluna.tipo == Tipo::Contas)
        return contas;
    const db::Field field = relatorio.field(indice);
    if (field.isNull())
        return QString();
    switch (coluna.tipo) {
    case Tipo::Data:
        return field.asDateTime().date().toString(Qt::ISODate);
    case Tipo::Quantidade:
        return numero(field.asFloat(), 3);
    case Tipo::Valor:
        return numero(field.asFloat(), 2);
    case Tipo::Codigo: {
        const std::optional<qint64> numero = codigo(field);
        return numero ? QString::number(*numero) : field.asString();
    }
    default:
        return field.asString();
    }
}

std::optional<qint64> ReportCsv::codigo(const db::Field &field)
{
    bool ok = false;
    const double value = field.asString().toDouble(&ok);
    // A text such as 00123 passes as 123, while 12.5 and A12 give nullopt; below 1e15 a double
    // still holds whole numbers exactly.
    return ok && value == std::floor(value) && std::abs(value) < 1e15 ? std::optional<qint64>(qint64(value))
                                                                      : std::nullopt;
}

void ReportCsv::linha(db::Query &relatorio, const QString &contas)
{
    // Field positions are looked up on the first row only, so later rows must come from a query
    // with the same field order.
    if (m_indices.isEmpty()) {
        for (const AnaliticoLayouts::Coluna &coluna : std::as_const(m_colunas))
            m_indices << (coluna.tipo == Tipo::Contas ? -1 : relatorio.fieldByName(coluna.campo).index());
    }
    for (qsizetype i = 0; i < m_colunas.size(); ++i)
        campo(texto(m_colunas[i], relatorio, m_indices[i], contas), i == 0);
    m_buffer.append("\r\n");
    if (m_buffer.size() >= kBuffer)
        escrever();
}

void ReportCsv::campo(const QString &text, bool primeiro)
{
    if (!primeiro)
        m_buffer.append(',');
    const bool special = std::any_of(text.begin(), text.end(),
                                     [](QChar c) { return c == u'"' || c == u',' || c == u'\r' || c == u'\n'; });
    if (!special) {
        m_buffer.append(text.toUtf8());
        return;
    }
    m_buffer.append('"');
    m_buffer.append(QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8());
    m_buffer.append('"');
}

void ReportCsv::escrever()
{
    const char *data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped; a
        // call interrupted by a signal is repeated.
        const ssize_t written = ::write(m_arquivo.descriptor(), data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_arquivo.failWithErrno(errno);
        }
        data += written;
        left -= written;
    }
    m_buffer.clear();
}

void ReportCsv::concluir()
{
    escrever();
    m_arquivo.commit();
}

} // namespace korva::report
