#pragma once

namespace korva::db {

// Integers come in the three sizes the engines declare: 16, 32 and 64 bits.
enum class FieldType { Unknown, String, SmallInt, Integer, LargeInt, Float, DateTime, Blob };

inline bool isInteger(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt;
}

} // namespace korva::db
