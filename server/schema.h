// The scores database's schema and its upgrades. The database records its version in
// `schema_version`; every process applies the upgrades it is missing on start, in one
// transaction (a failed upgrade leaves the database as it was), and refuses a database made by
// a newer kobi-scores.
#pragma once

#include <string>
#include <vector>

#include "database.h"

namespace scores {

/// The version this build makes and reads.
int latestSchemaVersion();

/// Brings the database at `where` (for messages; see maskedAddress) to the latest version.
/// Returns the descriptions of the upgrades applied (none for a database already there; every
/// one for a new one). Throws DatabaseError for a newer database or a failed upgrade.
std::vector<std::string> upgradeSchema(Database& db, const std::string& where);

/// The statements of a script, one at a time (SQLite runs one statement a call).
void runScript(Database& db, const std::string& script);

}  // namespace scores
