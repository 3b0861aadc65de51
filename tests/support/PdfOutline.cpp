/*
 * Compares two views of the same file in qpdf's JSON: "outlines" holds the tree as qpdf walked it,
 * "qpdf" the raw objects. The walk goes depth first, looks up each entry's raw dictionary and
 * checks its links against the neighbours and parent that the tree implies. Entries end up in one
 * flat list, where only the level keeps the nesting. Mismatches are recorded without stopping, so
 * one run reports them all.
 */
#include "support/PdfOutline.h"

#include "support/PdfTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace korva::test {

std::vector<PdfOutlineEntry> pdfOutline(const QString &file)
{
    // When the tool fails its output is empty and parses to an empty object, so the lookups below
    // find nothing and the result is an empty list.
    const QJsonObject json =
        QJsonDocument::fromJson(pdfToolOutput(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), file})).object();
    // Objects by reference ("12 0 R"), as qpdf gives them: the second element of "qpdf".
    const QJsonObject objects = json.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    // Turns a reference into its key, so "12 0 R" is looked up as "obj:12 0 R"; an unknown
    // reference gives an empty dictionary.
    auto dictionary = [&](const QString &reference) {
        return objects.value(QStringLiteral("obj:") + reference).toObject().value(QStringLiteral("value")).toObject();
    };
    // Stays empty when the catalog has no /Outlines, and the checks of the root are then skipped.
    QString root;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject d = it.value().toObject().value(QStringLiteral("value")).toObject();
        if (d.value(QStringLiteral("/Type")).toString() == QStringLiteral("/Catalog"))
            root = d.value(QStringLiteral("/Outlines")).toString();
    }

    // An entry's (or the root's) first and last entries beneath are the ends of its kids.
    auto expectEnds = [&](const QJsonObject &d, const QJsonArray &kids, const std::string &where) {
        // With no kids both ends are expected to be empty, which is also how a missing key reads,
        // so a leaf must have neither /First nor /Last. The test also keeps at() from being called
        // with 0 or -1 on an empty array.
        auto object = [&](qsizetype i) {
            return kids.isEmpty() ? std::string()
                                  : kids.at(i).toObject().value(QStringLiteral("object")).toString().toStdString();
        };
        EXPECT_EQ(d.value(QStringLiteral("/First")).toString().toStdString(), object(0)) << where;
        EXPECT_EQ(d.value(QStringLiteral("/Last")).toString().toStdString(), object(kids.size() - 1)) << where;
    };
    std::vector<PdfOutlineEntry> entries;
    // Walks the entries under `parent`, checking their links; gives how many there are beneath.
    std::function<int(const QJsonArray &, const QString &, int)> walk = [&](const QJsonArray &items,
                                                                            const QString &parent, int level) {
        // Counts descendants at every depth: a leaf followed by an entry with three leaves gives
        // (1 + 0) + (1 + 3) = 5.
        int beneath = 0;
        // Empty for the first entry, which must therefore have no /Prev; the last one likewise
        // must have no /Next.
        QString previous;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            const QString self = item.value(QStringLiteral("object")).toString();
            const QJsonObject d = dictionary(self);
            const QString title = item.value(QStringLiteral("title")).toString();
            const std::string where = title.toStdString();
            EXPECT_EQ(d.value(QStringLiteral("/Parent")).toString(), parent) << where;
            EXPECT_EQ(d.value(QStringLiteral("/Prev")).toString(), previous) << where;
            const QString next = i + 1 < items.size()
                                     ? items.at(i + 1).toObject().value(QStringLiteral("object")).toString()
                                     : QString();
            EXPECT_EQ(d.value(QStringLiteral("/Next")).toString(), next) << where;
            const QJsonArray destination = item.value(QStringLiteral("dest")).toArray();
            // An /XYZ destination is an array of page, /XYZ, left, top and zoom, so element 3
            // below is the height.
            EXPECT_EQ(destination.at(1).toString(), QStringLiteral("/XYZ")) << where;
            // Added before the kids are walked, which puts a parent ahead of its children.
            entries.push_back(
                {level, title, item.value(QStringLiteral("destpageposfrom1")).toInt(), destination.at(3).toDouble()});
            const QJsonArray kidItems = item.value(QStringLiteral("kids")).toArray();
            expectEnds(d, kidItems, where);
            const int kids = walk(kidItems, self, level + 1);
            // A closed entry has a negative /Count and would fail here; a leaf without the key
            // reads as 0, its number of kids.
            EXPECT_EQ(d.value(QStringLiteral("/Count")).toInt(), kids) << where << ": every entry open";
            beneath += 1 + kids;
            previous = self;
        }
        return beneath;
    };
    const QJsonArray top = json.value(QStringLiteral("outlines")).toArray();
    const int all = walk(top, root, 0);
    if (!root.isEmpty()) {
        EXPECT_EQ(dictionary(root).value(QStringLiteral("/Count")).toInt(), all);
        expectEnds(dictionary(root), top, "the outline's root");
    }
    return entries;
}

QStringList outlineLines(const std::vector<PdfOutlineEntry> &entries)
{
    // An entry of level 1 on page 3 titled "Total" gives "1 3 Total". The title is filled in last,
    // so a "%1" inside it stays as it is.
    QStringList lines;
    for (const PdfOutlineEntry &e : entries)
        lines << QStringLiteral("%1 %2 %3").arg(e.level).arg(e.page).arg(e.title);
    return lines;
}

} // namespace korva::test
