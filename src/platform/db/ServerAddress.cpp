/*
 * Separates user and password from a server address and returns the rest in a form that can be
 * kept. split() chooses by scheme: a PostgreSQL URL is cut at its punctuation, an ODBC string is
 * taken item by item, and other text comes back whole. What is kept stays in its order and
 * spelling, percent-encoding and braces included; decoding touches the extracted values and the
 * keys compared.
 */
#include "platform/db/ServerAddress.h"

#include <QStringList>
#include <QUrl>

namespace korva::db {

namespace {

QString decoded(QStringView encoded) { return QUrl::fromPercentEncoding(encoded.toUtf8()); }

// The "user:password@" of a URL's authority, and "user=" and "password=" among its query
// items (libpq reads both).
ServerAddress splitUrl(const QString &text)
{
    ServerAddress split;
    const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    const qsizetype at = text.lastIndexOf(u'@', end - 1);
    QString rest = text.mid(end);
    if (at >= start) {
        const QStringView userInfo = QStringView(text).mid(start, at - start);
        const qsizetype colon = userInfo.indexOf(u':');
        // Without a colon the index is -1, for which left() returns the whole view: a user and no
        // password.
        split.user = decoded(userInfo.left(colon));
        if (colon >= 0)
            split.password = decoded(userInfo.mid(colon + 1));
        split.address = text.left(start) + text.mid(at + 1, end - at - 1);
    } else {
        split.address = text.left(end);
    }
    const qsizetype query = rest.indexOf(u'?');
    if (query < 0) {
        split.address += rest;
        return split;
    }
    const qsizetype fragment = rest.indexOf(u'#', query);
    const QString fragmentText = fragment < 0 ? QString() : rest.mid(fragment);
    QStringList kept;
    for (const QString &item : rest.mid(query + 1, fragment < 0 ? -1 : fragment - query - 1).split(u'&')) {
        const QString key = decoded(item.section(u'=', 0, 0));
        // Query items are read after the authority and replace what it gave. The value is
        // everything after the first "=", so "password=a=b" gives "a=b".
        if (key == QLatin1String("password"))
            split.password = decoded(item.section(u'=', 1));
        else if (key == QLatin1String("user"))
            split.user = decoded(item.section(u'=', 1));
        else
            kept << item;
    }
    split.address += rest.left(query);
    if (!kept.isEmpty())
        split.address += u'?' + kept.join(u'&');
    split.address += fragmentText;
    return split;
}

// ODBC's "KEY=value;..." with values in braces allowed to hold ";".
ServerAddress splitOdbc(const QString &text)
{
    ServerAddress split;
    const QString prefix = QStringLiteral("odbc:");
    QStringList kept;
    QString item;
    bool braced = false;
    const auto take = [&] {
        const QString key = item.section(u'=', 0, 0).trimmed().toUpper();
        // Braces are taken off for the login values; an item that is kept goes back as it was
        // written.
        QString value = item.section(u'=', 1).trimmed();
        if (value.startsWith(u'{') && value.endsWith(u'}'))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("PWD") || key == QLatin1String("PASSWORD"))
            split.password = value;
        else if (key == QLatin1String("UID") || key == QLatin1String("USER"))
            split.user = value;
        else if (!item.isEmpty())
            kept << item;
        item.clear();
    };
    for (const QChar c : QStringView(text).mid(prefix.size())) {
        // In "PWD={a;b};DSN=x" the first ";" belongs to the password and the second ends the item.
        if (c == u';' && !braced) {
            take();
            continue;
        }
        if (c == u'{')
            braced = true;
        else if (c == u'}')
            braced = false;
        item += c;
    }
    // The last item need not have a ";" after it.
    take();
    split.address = prefix + kept.join(u';');
    return split;
}

} // namespace

ServerAddress ServerAddress::split(const QString &text)
{
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://")))
        return splitUrl(text);
    if (text.startsWith(QLatin1String("odbc:")))
        return splitOdbc(text);
    return {text, QString(), QString()};
}

} // namespace korva::db
