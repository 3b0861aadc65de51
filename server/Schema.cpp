#include "server/Schema.h"

#include "platform/core/Error.h"

namespace korva::standin {

namespace {

using Type = Schema::Type;
using db::Dialect;

// The schema is held apart from the table name because the two engines want it in different places
// of CREATE INDEX. The columns are a ready comma-separated list that goes into the statement
// unchanged.
struct Index {
    const char *name;
    const char *schema;
    const char *table;
    const char *columns;
};

// Enough for the report query at a million item rows: items by note and by material,
// notes by date (and company) and by supplier, materials by family and group.
const Index kIndexes[] = {
    {"ix_item_entrada_nota", "korva_mat", "item_entrada", "sequencial_nota_entrada"},
    {"ix_item_entrada_material", "korva_mat", "item_entrada", "codigo_material"},
    {"ix_nota_entrada_data", "korva_mat", "nota_entrada", "data_entrada, codigo_empresa"},
    {"ix_nota_entrada_fornecedor", "korva_mat", "nota_entrada", "codigo_fornecedor, data_entrada"},
    {"ix_material_grupo", "korva_mat", "material", "codigo_familia, codigo_grupo"},
    {"ix_inconsistencia_data", "korva_fis", "inconsistencia_contabilizacao", "data, especie"},
};

// Shared by the pending and the recorded inconsistencies, because on PostgreSQL the
// grava_inconsistencia function copies these six columns from one table to the other. Different
// text lengths could make that copy fail.
std::vector<Schema::Column> inconsistencyColumns()
{
    return {
        {"codigo_empresa", Type::Code}, {"data", Type::Date},          {"chave", Type::BigCode},
        {"especie", Type::Text, 30},    {"documento", Type::Text, 30}, {"descricao_erro", Type::Text, 4000},
    };
}

// Column order is a contract: RowWriter takes its literals by position. Its count check notices an
// added column, but not two that were swapped, so a change here needs the same change wherever the
// table's rows are written.
std::vector<Schema::Table> buildTables()
{
    // After a column's type come its text length and its NOT NULL flag; the length is 0 where the
    // type ignores it. No foreign keys are declared, so the tables can be created in the order
    // listed.
    return {
        {"korva",
         "config_korva",
         {{"codigo_config", Type::Code, 0, true},
          {"moeda_nacional", Type::Code},
          {"moeda_estrangeira1", Type::Code},
          {"moeda_estrangeira2", Type::Code},
          {"codigo_pais_empresa", Type::Code}},
         {"codigo_config"}},
        {"korva",
         "usuario_empresa",
         {{"usuario", Type::Text, 30, true}, {"codigo_empresa", Type::Code, 0, true}},
         {"usuario", "codigo_empresa"}},
        {"korva", "mensagem_erro", {{"trecho", Type::Text, 4000, true}, {"mensagem", Type::Text, 4000}}, {"trecho"}},
        {"korva", "desvio_relogio", {{"segundos", Type::BigCode, 0, true}}, {}},
        {"korva", "papel", {{"nome", Type::Text, 30, true}, {"senha_sha256", Type::Text, 64, true}}, {"nome"}},
        {"korva_fis",
         "empresa",
         {{"codigo_empresa", Type::Code, 0, true}, {"razao_social", Type::Text, 100, true}, {"logotipo", Type::Blob}},
         {"codigo_empresa"}},
        {"korva_fis",
         "modelo_documento_efd",
         {{"id_modelo_documento_efd", Type::Code, 0, true},
          {"codigo", Type::Text, 2, true},
          {"descricao", Type::Text, 100}},
         {"id_modelo_documento_efd"}},
        {"korva_fis", "inconsistencia_contabilizacao", inconsistencyColumns(), {}},
        {"korva_fis", "inconsistencia_pendente", inconsistencyColumns(), {}},
        {"korva_fin",
         "indice",
         {{"codigo_indice", Type::Code, 0, true}, {"descricao", Type::Text, 60, true}, {"cifra", Type::Text, 5}},
         {"codigo_indice"}},
        {"korva_mat",
         "fornecedor",
         {{"codigo_fornecedor", Type::Code, 0, true}, {"razao_social", Type::Text, 100, true}},
         {"codigo_fornecedor"}},
        {"korva_mat",
         "familia",
         {{"codigo_familia", Type::Code, 0, true}, {"nome", Type::Text, 60, true}},
         {"codigo_familia"}},
        {"korva_mat",
         "grupo",
         {{"codigo_familia", Type::Code, 0, true},
          {"codigo_grupo", Type::Code, 0, true},
          {"nome", Type::Text, 60, true}},
         {"codigo_familia", "codigo_grupo"}},
        {"korva_mat",
         "material",
         {{"codigo_material", Type::Code, 0, true},
          {"nome", Type::Text, 100, true},
          {"codigo_familia", Type::Code, 0, true},
          {"codigo_grupo", Type::Code, 0, true},
          {"unidade", Type::Text, 6}},
         {"codigo_material"}},
        {"korva_mat",
         "categoria_nota_entrada",
         {{"sequencial_categoria_entrada", Type::Code, 0, true},
          {"descricao", Type::Text, 60, true},
          {"utiliza_permissao_usuario", Type::Code, 0, true}},
         {"sequencial_categoria_entrada"}},
        {"korva_mat",
         "categoria_entrada_usuario",
         {{"sequencial_categoria_entrada", Type::Code, 0, true}, {"usuario", Type::Text, 30, true}},
         {"sequencial_categoria_entrada", "usuario"}},
        {"korva_mat",
         "nota_entrada",
         {{"sequencial_nota_entrada", Type::Code, 0, true},
          {"codigo_empresa", Type::Code, 0, true},
          {"codigo_fornecedor", Type::Code, 0, true},
          {"sequencial_categoria_entrada", Type::Code, 0, true},
          {"id_modelo_documento_efd", Type::Code},
          {"codigo_indice", Type::Code},
          {"data_entrada", Type::Date, 0, true},
          {"data_emissao", Type::Date},
          {"especie", Type::Text, 5},
          {"serie", Type::Text, 3},
          {"nota_entrada", Type::BigCode},
          {"usuario", Type::Text, 30},
          // The note's own discount, which the report's discount rule compares with
          // each item's discount.
          {"valor_desconto", Type::Amount}},
         {"sequencial_nota_entrada"}},
        {"korva_mat",
         "item_entrada",
         {{"sequencial_item_entrada", Type::Code, 0, true},
          {"sequencial_nota_entrada", Type::Code, 0, true},
          {"codigo_material", Type::Code, 0, true},
          {"unidade_entrada", Type::Text, 6},
          {"quantidade", Type::Amount},
          {"valor_unitario_item", Type::Amount},
          {"codigo_natureza_operacao", Type::Code},
          {"aplicacao_direta", Type::Code, 0, true},
          {"valor_mercadoria", Type::Amount},
          {"valor_ipi", Type::Amount},
          {"valor_icms_st", Type::Amount},
          {"valor_frete", Type::Amount},
          {"despesas_acessorias", Type::Amount},
          {"valor_desconto_item", Type::Amount},
          // The item's share of the note's discount.
          {"desconto_nota", Type::Amount}},
         {"sequencial_item_entrada"}},
        {"korva_mat",
         "objeto_custo_item_entrada",
         {{"sequencial_nota_entrada", Type::Code, 0, true}, {"codigo_empenho", Type::Text, 30, true}},
         {"sequencial_nota_entrada", "codigo_empenho"}},
    };
}

// The length matters for Text on PostgreSQL alone: a length of 30 gives varchar(30), while
// SQLite's TEXT enforces no limit, so an overlong value fails on one engine and passes on the
// other.
QString typeName(const Schema::Column &column, Dialect dialect)
{
    const bool pg = dialect == Dialect::PostgreSQL;
    switch (column.type) {
    case Type::Code:
        return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case Type::BigCode:
        return pg ? QStringLiteral("bigint") : QStringLiteral("BIGINT");
    case Type::Amount:
        return pg ? QStringLiteral("numeric(18,4)") : QStringLiteral("REAL");
    case Type::Text:
        return pg ? QStringLiteral("varchar(%1)").arg(column.length) : QStringLiteral("TEXT");
    // SQLite keeps dates as text. The fixed-width form written by Literal::date, year first, makes
    // text order equal to time order, so comparisons and the date indexes work.
    case Type::Date:
        return pg ? QStringLiteral("timestamp(0)") : QStringLiteral("TEXT");
    case Type::Blob:
        return pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    }
    // Reached only by a value without a case above; the column would then be declared without a
    // type.
    return {};
}

// For korva_mat.grupo on PostgreSQL the parts are three columns, such as "nome varchar(60) NOT
// NULL", followed by "PRIMARY KEY (codigo_familia, codigo_grupo)".
QString createTable(const Schema::Table &table, Dialect dialect)
{
    QStringList parts;
    for (const Schema::Column &column : table.columns) {
        QString part = QLatin1String(column.name) + QLatin1Char(' ') + typeName(column, dialect);
        if (column.notNull)
            part += QStringLiteral(" NOT NULL");
        parts << part;
    }
    // desvio_relogio and the two inconsistency tables have no key, and an empty PRIMARY KEY ()
    // would be a syntax error. Without a key, recording the same pending rows twice stores them
    // twice.
    if (!table.primaryKey.empty()) {
        QStringList key;
        for (const char *name : table.primaryKey)
            key << QLatin1String(name);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.qualifiedName(), parts.join(QStringLiteral(", ")));
}

// The code below treats whatever is not PostgreSQL as SQLite, so without this check Oracle would
// silently receive SQLite's DDL. Each public method that takes a dialect calls it first.
void requireSupported(Dialect dialect)
{
    if (dialect == Dialect::Oracle)
        throw Error(QStringLiteral("The stand-in database is for SQLite and PostgreSQL; Oracle is the suite's own"));
}

} // namespace

// Gives, for example, korva_mat.item_entrada. The name goes into SQL unquoted and is also what
// table() compares with, so schema and table names must stay plain lower-case identifiers.
QString Schema::Table::qualifiedName() const { return QLatin1String(schema) + QLatin1Char('.') + QLatin1String(name); }

// Keeps the declared order, which RowWriter puts into its INSERT head and its callers follow with
// their literals.
QStringList Schema::Table::columnNames() const
{
    QStringList names;
    for (const Column &column : columns)
        names << QLatin1String(column.name);
    return names;
}

const QStringList &Schema::schemaNames()
{
    static const QStringList names{QStringLiteral("korva"), QStringLiteral("korva_mat"), QStringLiteral("korva_fis"),
                                   QStringLiteral("korva_fin")};
    return names;
}

const std::vector<Schema::Table> &Schema::tables()
{
    // Built on the first call and kept until the program ends, so references handed out by
    // tables() and table() stay valid.
    static const std::vector<Table> list = buildTables();
    return list;
}

// Needs the exact qualified name: "korva_mat.material" is found, "material" alone throws. An
// unknown name is an error rather than an empty table, so a misspelling shows at once.
const Schema::Table &Schema::table(const char *qualifiedName)
{
    for (const Table &t : tables()) {
        if (t.qualifiedName() == QLatin1String(qualifiedName))
            return t;
    }
    throw Error(QStringLiteral("No stand-in table %1").arg(QLatin1String(qualifiedName)));
}

// The statements have no IF NOT EXISTS, so they expect a database without these tables; running
// them a second time fails.
QStringList Schema::createStatements(Dialect dialect)
{
    requireSupported(dialect);
    QStringList statements;
    // SQLite: the session attached one file per schema already.
    if (dialect == Dialect::PostgreSQL) {
        for (const QString &schema : schemaNames())
            statements << QStringLiteral("CREATE SCHEMA ") + schema;
    }
    // Table names carry their schema, so on PostgreSQL the schemas must already exist at this
    // point. On SQLite the same prefix selects the attached file.
    for (const Table &table : tables())
        statements << createTable(table, dialect);
    return statements;
}

// Gives each session its own view of korva.korva_session under one name on both engines. Callers
// use name, c_value and n_value; the owning session is filled in by a column default on PostgreSQL
// and by the insert trigger on SQLite.
QStringList Schema::sessionStatements(Dialect dialect)
{
    requireSupported(dialect);
    // The function comes first because both the column default and the policy call it. It joins
    // process id and start time with '@'; the coalesce keeps a missing start time from turning the
    // whole name null, which the NOT NULL column would refuse. In the policy, USING limits the
    // rows a session can see and change, and WITH CHECK stops it from writing rows under another
    // session's name.
    if (dialect == Dialect::PostgreSQL) {
        // A backend is known by its process id and start time: process ids come back. The
        // row-level security of the session rows rests on this function, so nothing in it
        // resolves through the caller's search path (a pg_temp.text with casts of the
        // caller's would otherwise make it answer another session's name).
        return {
            QStringLiteral("CREATE FUNCTION korva.sessao_atual() RETURNS pg_catalog.text LANGUAGE sql STABLE\n"
                           "SET search_path = pg_catalog, pg_temp AS $$\n"
                           "  SELECT CAST(pg_catalog.pg_backend_pid() AS pg_catalog.text) OPERATOR(pg_catalog.||) '@'\n"
                           "    OPERATOR(pg_catalog.||) coalesce((SELECT CAST(extract(epoch FROM a.backend_start) AS "
                           "pg_catalog.text)\n"
                           "      FROM pg_catalog.pg_stat_activity a\n"
                           "     WHERE a.pid OPERATOR(pg_catalog.=) pg_catalog.pg_backend_pid()), '')\n"
                           "$$"),
            QStringLiteral(
                "CREATE TABLE korva.korva_session (name varchar(100), c_value varchar(4000), n_value numeric,"
                " sessao pg_catalog.text NOT NULL DEFAULT korva.sessao_atual())"),
            QStringLiteral("CREATE INDEX ix_korva_session_sessao ON korva.korva_session (sessao)"),
            QStringLiteral("ALTER TABLE korva.korva_session ENABLE ROW LEVEL SECURITY"),
            // The owner obeys the policy too; superusers still see every row.
            QStringLiteral("ALTER TABLE korva.korva_session FORCE ROW LEVEL SECURITY"),
            QStringLiteral("CREATE POLICY sessao_propria ON korva.korva_session"
                           " USING (sessao = korva.sessao_atual()) WITH CHECK (sessao = korva.sessao_atual())"),
        };
    }
    // SQLite: the rows live in a hidden table; the view shows those of the connection's
    // session id (korva_sessao(), registered per connection) and its triggers write there.
    const QString sameRow = QStringLiteral(
        "sessao = korva_sessao() AND name IS OLD.name AND c_value IS OLD.c_value AND n_value IS OLD.n_value");
    // Table, view and triggers follow in order of dependence: an INSTEAD OF trigger needs its
    // view, and a SQLite view accepts writes only through such triggers. Their bodies name the
    // table without a schema, which SQLite requires there and resolves within the korva file. The
    // row match uses IS rather than =, because a row with a null c_value or n_value would never
    // equal itself and could be neither updated nor deleted.
    return {
        QStringLiteral("CREATE TABLE korva.korva_session_dados (sessao TEXT NOT NULL, name TEXT, c_value TEXT,"
                       " n_value NUMERIC)"),
        QStringLiteral("CREATE INDEX korva.ix_korva_session_dados ON korva_session_dados (sessao)"),
        QStringLiteral("CREATE VIEW korva.korva_session AS SELECT name, c_value, n_value FROM korva_session_dados"
                       " WHERE sessao = korva_sessao()"),
        QStringLiteral("CREATE TRIGGER korva.korva_session_insert INSTEAD OF INSERT ON korva_session BEGIN"
                       " INSERT INTO korva_session_dados (sessao, name, c_value, n_value)"
                       " VALUES (korva_sessao(), NEW.name, NEW.c_value, NEW.n_value); END"),
        QStringLiteral("CREATE TRIGGER korva.korva_session_update INSTEAD OF UPDATE ON korva_session BEGIN"
                       " UPDATE korva_session_dados SET name = NEW.name, c_value = NEW.c_value, n_value = NEW.n_value"
                       " WHERE ") +
            sameRow + QStringLiteral("; END"),
        QStringLiteral("CREATE TRIGGER korva.korva_session_delete INSTEAD OF DELETE ON korva_session BEGIN"
                       " DELETE FROM korva_session_dados WHERE ") +
            sameRow + QStringLiteral("; END"),
    };
}

// Kept apart from the table statements, so a caller can load the rows first and build the indexes
// once over the finished data.
QStringList Schema::indexStatements(Dialect dialect)
{
    requireSupported(dialect);
    QStringList statements;
    // PostgreSQL puts an index in its table's schema and takes the schema on the table; SQLite
    // wants it on the index name. The first entry thus reads "ix_item_entrada_nota ON
    // korva_mat.item_entrada" on PostgreSQL and "korva_mat.ix_item_entrada_nota ON item_entrada"
    // on SQLite.
    for (const Index &index : kIndexes) {
        if (dialect == Dialect::PostgreSQL)
            statements << QStringLiteral("CREATE INDEX %1 ON %2.%3 (%4)")
                              .arg(QLatin1String(index.name), QLatin1String(index.schema), QLatin1String(index.table),
                                   QLatin1String(index.columns));
        else
            statements << QStringLiteral("CREATE INDEX %2.%1 ON %3 (%4)")
                              .arg(QLatin1String(index.name), QLatin1String(index.schema), QLatin1String(index.table),
                                   QLatin1String(index.columns));
    }
    return statements;
}

} // namespace korva::standin
