#pragma once

namespace korva::db {

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob };

} // namespace korva::db
