#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::db {

// A named parameter of a query with the type it was last bound as.
class Param {
public:
    enum class Type { Unbound, Text, Integer, Float, Date };

    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    Type type() const { return m_type; }
    bool isBound() const { return m_type != Type::Unbound; }
    bool isNull() const { return m_value.isNull(); }
    const QVariant &value() const { return m_value; }

    void setText(const QString &value) { set(Type::Text, value); }
    void setInteger(qint64 value) { set(Type::Integer, QVariant(qlonglong(value))); }
    void setFloat(double value) { set(Type::Float, value); }
    void setDate(const QDateTime &value) { set(Type::Date, value); }
    // Keeps the type; the value becomes null.
    void setNull(Type type) { set(type, QVariant()); }

private:
    void set(Type type, QVariant value)
    {
        m_type = type;
        m_value = std::move(value);
    }

    QString m_name;
    Type m_type = Type::Unbound;
    QVariant m_value;
};

} // namespace korva::db
