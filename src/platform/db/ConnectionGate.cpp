#include "platform/db/ConnectionGate.h"

#include "platform/core/Error.h"
#include "platform/db/ReadAhead.h"

#include <QScopeGuard>
#include <QSqlQuery>

namespace korva::db {

namespace {
DatabaseError busy() { return DatabaseError(QStringLiteral("The database session is busy with a statement")); }
} // namespace

ConnectionGate::ConnectionGate(QString connectionName, void *handle)
{
    m_guarded.connectionName = std::move(connectionName);
    m_guarded.handle = handle;
}

ConnectionGate::~ConnectionGate() = default;

ConnectionGate::Access::Access(ConnectionGate &gate) : m_gate(gate)
{
    const Holder holder = gate.m_holder;
    if (gate.onReadersThread()) {
        if (holder != Holder::ReadingAhead)
            throw busy();
        return;
    }
    if (holder == Holder::Away || holder == Holder::Cancelling)
        throw busy();
    if (holder == Holder::ReadingAhead) {
        gate.m_reader->pause();
        gate.m_holder = Holder::Here;
    }
}

bool ConnectionGate::onReadersThread() const { return m_reader && m_reader->isItsThread(); }

void ConnectionGate::attach(ReadAhead *reader) { m_reader = reader; }

void ConnectionGate::detach(ReadAhead *reader)
{
    if (m_reader != reader)
        return;
    // Its thread has ended: whatever it held is here again.
    Holder lent = Holder::ReadingAhead;
    m_holder.compare_exchange_strong(lent, Holder::Here);
    m_reader = nullptr;
}

void ConnectionGate::lendToReader(const Access &) { m_holder = Holder::ReadingAhead; }

ConnectionGate::WaitInForce ConnectionGate::beginWaiting(const Access &, Wait wait)
{
    WaitInForce previous{std::move(m_wait), m_cancelled};
    m_wait = std::move(wait);
    m_cancelled = false;
    return previous;
}

void ConnectionGate::endWaiting(WaitInForce previous)
{
    m_wait = std::move(previous.wait);
    m_cancelled = previous.cancelled;
}

bool ConnectionGate::cancelling() const { return m_cancelled || m_holder == Holder::Cancelling; }

bool ConnectionGate::callOut(const Access &, const std::function<bool()> &call, const std::function<void()> &stop)
{
    // A query reading ahead reads on its own thread, never through a wait.
    if (onReadersThread() || !m_wait)
        return call();
    // Cancelled during an earlier call of the same wait: the rest of the work ends here.
    if (m_cancelled)
        throw Abort();
    const Wait wait = m_wait; // what runs meanwhile may set another
    m_holder = Holder::Away;
    const auto back = qScopeGuard([this] {
        if (m_holder.exchange(Holder::Here) == Holder::Cancelling)
            m_cancelled = true;
    });
    bool ok = false;
    try {
        wait([&] { ok = call(); },
             [this, &stop] {
                 // SQLite's progress handler stops the statement at its next look.
                 Holder away = Holder::Away;
                 m_holder.compare_exchange_strong(away, Holder::Cancelling);
                 stop();
             });
    } catch (const DatabaseError &) {
        if (cancelling())
            throw Abort();
        throw;
    }
    if (!ok && cancelling())
        throw Abort();
    return ok;
}

} // namespace korva::db
