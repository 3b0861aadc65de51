/*
 * Answers the small questions the windows and reports put to the database: company name, logo,
 * single values, current company and server time. Each routine builds its own query on the shared
 * component, takes the statement from DataSql.h and turns the first row into a Qt value.
 * LerParametrosSessao differs: it walks through all rows and then deletes them, so it changes the
 * database.
 */
#include "data/U_KORVA.h"

#include "data/DataSql.h"
#include "platform/db/Query.h"
#include "platform/text/Conversions.h"

#include <QByteArray>
#include <QMetaType>

namespace {

const QString kAlias = QStringLiteral("Data_Base");
// Prefix of the session-table rows that the host writes for the module.
const QString kSessionPrefix = QStringLiteral("*BDE*");

// Only a to z: accented letters keep their case, as the suite's reports print them.
QString upperAscii(QString text)
{
    // "São João" becomes "SãO JOãO": the range test leaves the ã alone, where QString::toUpper
    // would change it.
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

// The text a key value is bound as, in the module's own formats.
QString keyText(const QVariant &key)
{
    // Numbers and dates go through the module's own conversions, because QVariant would write them
    // in Qt's formats. A plain date is widened to a date-time first; other types, such as the
    // integer 42, use QVariant's text, "42".
    switch (key.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return korva::text::floatToText(key.toDouble());
    case QMetaType::QDateTime:
        return korva::text::dateTimeToText(key.toDateTime());
    case QMetaType::QDate:
        return korva::text::dateTimeToText(korva::text::dateTime(key.toDate()));
    default:
        return key.toString();
    }
}

// A Windows bitmap file starts with "BM"; Qt's reader would also take other formats.
bool isWindowsBitmap(const QByteArray &bytes) { return bytes.startsWith("BM"); }

} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    korva::db::Query query(kAlias);
    query.setSql({korva::data::sql::nomeEmpresa()});
    query.paramByName(QStringLiteral("empresa")).setFloat(codigoEmpresa);
    query.open();
    // NOME is the alias the statement gives to RAZAO_SOCIAL, so the two must be renamed together.
    return upperAscii(query.fieldByName(QStringLiteral("NOME")).asString());
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        korva::db::Query query(kAlias);
        // Takes no parameter: the statement asks the server for its current company, so an earlier
        // SetEmpresa decides whose logo comes back.
        query.setSql(korva::data::sql::logotipoEmpresa());
        query.open();
        if (query.isEmpty())
            return std::nullopt;
        const korva::db::Field logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return std::nullopt;
        const QByteArray bytes = logo.value().toByteArray();
        QImage image;
        // The prefix is tested first, and the decoder still has to succeed: damaged data that
        // merely begins with "BM" also gives nullopt.
        if (!isWindowsBitmap(bytes) || !image.loadFromData(bytes, "BMP"))
            return std::nullopt;
        return image;
    } catch (const std::exception &) {
        // A missing logo never stops a report: whatever went wrong, there is none.
        return std::nullopt;
    }
}

QVariant BuscaValor(const QString &table, const QString &field, const QString &keyColumn, const QString &extraCondition,
                    const QVariant &key)
{
    korva::db::Query query(QStringLiteral("data_base"));
    // With field F, table T, key column K and condition "A=1 OR B=2" the text is "SELECT F FROM T
    // WHERE K = :1" and "AND (A=1 OR B=2)". Without the parentheses the OR would let in rows with
    // another key.
    query.setSql(korva::data::sql::buscaValor(table, field, keyColumn, extraCondition));
    query.paramByName(QStringLiteral("1")).setText(keyText(key));
    query.open();
    if (query.isEmpty())
        return QVariant();
    return query.field(0).value();
}

qint32 EmpresaAtual()
{
    korva::db::Query query(kAlias);
    query.setSql({korva::data::sql::empresaAtual()});
    query.open();
    return qint32(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor()
{
    korva::db::Query query(kAlias);
    query.setSql({korva::data::sql::dataHoraServidor()});
    query.open();
    const QDateTime now = query.fieldByName(QStringLiteral("Data")).asDateTime();
    query.close();
    return now;
}

QString LerParametrosSessao()
{
    korva::db::Query query(QStringLiteral("data_base"));
    query.setSql({korva::data::sql::parametrosSessao()});
    query.open();
    QString lines;
    for (; !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("NAME")).asString();
        // A row named "*BDE*LANGUAGE" with C_VALUE "2" becomes the line "LANGUAGE=2", which DBSync
        // looks up by that bare name.
        name.remove(kSessionPrefix, Qt::CaseSensitive);
        lines +=
            name + QLatin1Char('=') + query.fieldByName(QStringLiteral("C_VALUE")).asString() + QStringLiteral("\r\n");
    }
    // Runs only after the loop has read every row, so a failure while reading leaves them in
    // place. The deletion repeats the condition of the select; the two must stay alike, or rows
    // would be lost unread or left behind.
    query.setSql({korva::data::sql::apagarParametrosSessao()});
    query.execSql();
    return lines;
}
