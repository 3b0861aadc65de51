#pragma once

#include <QString>
#include <QVariant>

namespace korva::reporting {

// The rows a report prints, in their order, as the engine reads them: it moves from row to
// row and reads columns of the row it stands on. It never asks how many rows there are, so a
// dataset that learns its count only when read to its end (a cursor) is read no further than
// the pages laid out so far. Failures of the dataset pass through the engine unchanged.
class Dataset {
public:
    virtual ~Dataset() = default;

    // Makes the 0-based `row` the current one and returns true when the dataset has it;
    // without it, returns false and the current row stays.
    virtual bool moveTo(qsizetype row) = 0;
    // The index of the column of that name; throws when there is none.
    virtual int columnIndex(const QString &name) = 0;
    // A column's value in the current row; null gives an invalid QVariant.
    virtual QVariant value(int column) = 0;
    // An output that reads each row once says that it will not move to a row before `row`
    // again; the dataset may drop those rows. Holding them is always correct.
    virtual void releaseBefore(qsizetype row) { Q_UNUSED(row); }
    // An output that goes through every row once lets the dataset read the rows ahead of it on
    // another thread while it lays them out, until it says otherwise. The rows are the same.
    virtual void readAhead(bool on) { Q_UNUSED(on); }

protected:
    Dataset() = default;
    Dataset(const Dataset &) = default;
    Dataset &operator=(const Dataset &) = default;
};

} // namespace korva::reporting
