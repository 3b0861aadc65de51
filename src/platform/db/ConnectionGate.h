#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <utility>

class QSqlQuery;

namespace korva::db {

class ReadAhead;

// Which thread may use a session's connection, and the one way to the state that only that
// thread may touch (Guarded): an Access, whose constructor takes the connection back to the
// thread that makes it, or fails. The connection is held by exactly one of:
//
//                      (1)
//       +--------+ ----------------> +---------------+
//       |  HERE  |                   | READING AHEAD |
//       +--------+ <---------------- +---------------+
//        |  ^  ^           (2)
//    (3) |  |  |
//        |  |  +---------------------------+
//        v  | (4)                          | (6)
//       +--------+          (5)        +------------+
//       |  AWAY  | ------------------> | CANCELLING |
//       +--------+                     +------------+
//
//   HERE           the session's thread, idle between its uses
//   READING AHEAD  the attached ReadAhead's thread, reading runs of a query
//   AWAY           a blocking call running on a wait's thread (Session::Waiting)
//   CANCELLING     that call, which the wait's cancel is stopping
//
//   (1) lendToReader(): the query lets its reader go on (ReadAhead::resume, or a read that
//       needs runs), on the session's thread
//   (2) an Access off the reader's thread: it pauses the reader (ReadAhead::pause), whose run
//       ends at its next row, and waits for the run to leave the connection
//   (3) callOut() while a Waiting with a wait is in force and not cancelled
//   (4) the wait returns
//   (5) the wait's cancel, from the wait's thread
//   (6) the wait returns; the Waiting is cancelled from then on
//
// An Access while AWAY or CANCELLING fails ("busy with a statement"); one on the reader's own
// thread passes only while READING AHEAD. The reader stays attached from its start to its end
// whatever the state: since lending and calling out start from HERE, a call goes away only
// with the reader paused, and the reader goes on only when its query says so. A cancelled
// Waiting ends every later call of its own in Abort before it starts; a Waiting begun inside
// it (another result read to its end) starts uncancelled.
class ConnectionGate {
public:
    // What only the thread holding the connection may use.
    struct Guarded {
        QString connectionName; // Qt's, for QSqlDatabase::database
        void *handle = nullptr; // the driver's own connection (sqlite3 *, PGconn *, SQLHDBC)
        // Statements kept prepared, most recently used first; destroyed before the connection is removed.
        std::list<std::pair<QString, std::unique_ptr<QSqlQuery>>> prepared;
        // Results read a part at a time, with what reads their rest (Session::beginReading).
        std::list<std::pair<QSqlQuery *, std::function<void()>>> reading;
        // Results that only the connection closing has read their rest (Session::holdUntilClose).
        std::list<std::pair<const void *, std::function<void()>>> held;
        // ODBC: the SQLSTATE of the last statement Session::run ran, when it failed; QODBC keeps none.
        QString failedState;
    };

    // A wait on the server handed elsewhere: calls `call` (on a thread of its own) and returns
    // when it has returned, passing on its exception; it may call `cancel` meanwhile, from its
    // own thread and more than once.
    using Wait = std::function<void(const std::function<void()> &call, const std::function<void()> &cancel)>;

    // The way in: takes the connection back to this thread (from a reader, which it pauses) or
    // throws DatabaseError while a call is away. On the reader's own thread it passes while the
    // connection is lent to it.
    class Access {
    public:
        explicit Access(ConnectionGate &gate);
        Access(const Access &) = delete;
        Access &operator=(const Access &) = delete;

        Guarded *operator->() const { return &m_gate.m_guarded; }
        Guarded &operator*() const { return m_gate.m_guarded; }

    private:
        ConnectionGate &m_gate;
    };

    // The wait a Waiting puts in force, and whether a cancel ended it.
    struct WaitInForce {
        Wait wait;
        bool cancelled = false;
    };

    ConnectionGate(QString connectionName, void *handle);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate &) = delete;
    ConnectionGate &operator=(const ConnectionGate &) = delete;

    // One reader per connection at a time, attached for its whole life.
    bool canReadAhead() const { return m_reader == nullptr; }
    void attach(ReadAhead *reader);
    void detach(ReadAhead *reader);
    // HERE -> READING AHEAD: the reader may use the connection until the next Access here.
    void lendToReader(const Access &here);

    // Puts `wait` in force (uncancelled) and returns the one it replaces, for endWaiting.
    WaitInForce beginWaiting(const Access &here, Wait wait);
    void endWaiting(WaitInForce previous);

    // Runs `call`, which waits on the server and returns false when the engine failed: here on
    // the reader's thread or without a wait, else through the wait (HERE -> AWAY -> HERE), whose
    // cancel calls `stop`. A call that the cancel stopped ends in Abort, whatever the engine
    // said, and so does every later call of the same Waiting, before it starts.
    bool callOut(const Access &here, const std::function<bool()> &call, const std::function<void()> &stop);

    // Whether statements are to stop for a wait's cancel. Lock-free: SQLite's progress and busy
    // handlers ask it on whatever thread runs the statement.
    bool cancelling() const;

private:
    enum class Holder { Here, ReadingAhead, Away, Cancelling };

    bool onReadersThread() const;

    Guarded m_guarded;
    std::atomic<Holder> m_holder{Holder::Here};
    // The Waiting in force was cancelled (its call returned after a cancel).
    std::atomic<bool> m_cancelled{false};
    ReadAhead *m_reader = nullptr;
    Wait m_wait;
};

} // namespace korva::db
