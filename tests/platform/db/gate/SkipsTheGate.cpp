// A method planted on the connection that reads its guarded state. Built as it stands it goes
// through the gate and compiles; with KORVA_SKIP_THE_GATE it reaches past the gate and must not
// (tests/platform/db/CMakeLists.txt compiles it both ways).

#include "platform/db/ConnectionGate.h"

namespace korva::db {

QString plantedConnectionName(ConnectionGate &gate)
{
#ifdef KORVA_SKIP_THE_GATE
    return gate.m_guarded.connectionName;
#else
    const ConnectionGate::Access here(gate);
    return here->connectionName;
#endif
}

} // namespace korva::db
