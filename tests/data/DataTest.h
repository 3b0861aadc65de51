#pragma once

#include "server/StandIn.h"
#include "support/EngineTest.h"

#include <QByteArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace korva::test {

// An empty stand-in on each engine with "Data_Base" adopting the administrator's session.
class DataTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        standin::create(*session, standin::Content::Empty);
    }

    // Engine text with positional values, on the administrator's session.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(session->connection());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    void addCompany(int code, const QString &name, const QVariant &logo = QVariant(QMetaType(QMetaType::QByteArray)))
    {
        exec(QStringLiteral("insert into korva_fis.empresa (codigo_empresa, razao_social, logotipo) values (?, ?, ?)"),
             {code, name, logo});
    }
};

} // namespace korva::test
