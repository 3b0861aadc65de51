#pragma once

namespace korva::db {

// The engine a session speaks to. The module's statements are Oracle SQL; the other two
// receive them through the dialect adapter.
enum class Dialect { Oracle, SQLite, PostgreSQL };

} // namespace korva::db
