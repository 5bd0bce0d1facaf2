// Which database an address names.
#include "database.h"

namespace scores {

std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& address);

bool isPostgresAddress(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> openDatabase(const std::string& where) {
  return isPostgresAddress(where) ? openPostgres(where) : openSqlite(where);
}

}  // namespace scores
