#pragma once

#include "server/Prng.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace korva::db {
class Session;
}

namespace korva::standin {

// Fills an empty stand-in with demo data of a given size, the same rows on every run and
// every engine: companies with logos, currencies, document models, categories, users and
// their permissions, suppliers, families, groups, materials, notes with exactly `itemRows`
// items, cost accounts, error messages and pending accounting inconsistencies.
// Runs inside the caller's transaction.
class DemoGenerator {
public:
    // With `madeOn`, a tenth of the notes are dated in its month up to that day instead (the
    // rest stays the same on every run).
    DemoGenerator(db::Session &session, qint64 itemRows, QDate madeOn = QDate());

    void run();

    // The logo of a demo company as stored: a Windows bitmap, a PNG (company 5) or none
    // (company 4, an empty array).
    static QByteArray logo(int company);

private:
    struct Material {
        int family;
        int group;
        QString unit;
    };

    void writeCompanies();
    void writeReferenceTables();
    void writeUsers();
    void writeSuppliers();
    void writeMaterials();
    void writeNotes();
    void writeErrorMessages();
    void writeInconsistencies();

    db::Session &m_session;
    qint64 m_itemRows;
    QDate m_madeOn;
    Prng m_prng;
    int m_suppliers = 0;
    std::vector<Material> m_materials;
};

} // namespace korva::standin
