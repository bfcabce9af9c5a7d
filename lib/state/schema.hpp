#pragma once
// The layout of the state file and the steps that bring an older file up to it.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "support/error.hpp"

namespace relvet::state {

// PRAGMA application_id of every state file: "RVLT".
inline constexpr int64_t kApplicationId = 0x52564C54;

// Brings a file of layout version `from` (0: empty) up to kSchemaVersion, one step per
// transaction together with its user_version, so a run killed half-way leaves a file of the
// last finished version. host and now go into the meta rows of a new file.
Status Migrate(sqlite3* db, int from, const std::string& host, int64_t now);

}  // namespace relvet::state
