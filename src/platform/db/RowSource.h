#pragma once

#include "platform/db/ParamBinding.h"

#include <QtGlobal>
#include <functional>
#include <memory>

namespace korva::db {

struct PositionalText;
class RowStore;
class Session;

// Where the rows of an open query come from, a run at a time: a statement whose result is
// read as it comes (StatementRowSource), or a PostgreSQL cursor (CursorRowSource). The query
// holds what a source gives and moves over it; the source only reads.
class RowSource {
public:
    // Runs `statement` on `session` and returns the source of its rows, chosen by the driver and
    // whether the statement has parameters: on PostgreSQL through libpq one with parameters is
    // read through a cursor (`numbered`: the same statement with "$k" placeholders), everything
    // else as a statement's result. `readRest` reads every remaining row into the query; the session
    // calls it before anything would disturb the rows not read yet (the source registers it).
    // Throws DatabaseError when the statement fails or returns no result set.
    static std::unique_ptr<RowSource> open(Session &session, const PositionalText &statement,
                                           const PositionalText *numbered, const ParamLookup &param,
                                           std::function<void()> readRest);

    virtual ~RowSource() = default;
    RowSource(const RowSource &) = delete;
    RowSource &operator=(const RowSource &) = delete;

    // Appends up to `count` further rows to `rows`; the first call also resets `rows` to the
    // result's columns (a cursor knows them only once it has fetched). False when the rows
    // are at an end (columns still untyped are then text ones). Throws DatabaseError when the
    // engine fails; the caller then stops the source.
    virtual bool read(RowStore &rows, qsizetype count) = 0;
    // Releases the statement or cursor; nothing more is read. Never throws.
    virtual void stop() noexcept = 0;

    // Reading on another thread (ReadAhead), once read() has given the first rows here:
    // `prepareReadingAside` runs on the session's thread before the other thread may read again
    // (whatever needs the session's lists or Qt's connection registry is done there), and
    // `readAside` reads on the other thread as read() does, through the connection, which the
    // session's thread leaves to it meanwhile, and the session's blocking calls. While it reads,
    // the session's thread may come to want the connection (`Aside::wanted`): the read then ends
    // at the first row where it can (returning true), and says when the rest of it needs the
    // connection no more (`Aside::left`).
    struct Aside {
        std::function<bool()> wanted;
        std::function<void()> left;
    };
    virtual void prepareReadingAside() {}
    virtual bool readAside(RowStore &rows, qsizetype count, const Aside &aside)
    {
        Q_UNUSED(aside);
        return read(rows, count);
    }

protected:
    RowSource() = default;
};

} // namespace korva::db
