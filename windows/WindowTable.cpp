/*
 * Holds a pointer to a caller-owned vector of rows, set by Install, and answers queries over it:
 * lists of row pointers filtered in table order, and lookups by name. Until Install runs, every
 * query sees an empty table. Returned pointers point into the installed vector, so they stay valid
 * only while it lives unchanged.
 */
#include "windows/WindowTable.h"

#include <algorithm>

namespace WindowTable {
namespace {

// A function-local static gives the pointer a defined null value even when called during other
// static initialization.
const std::vector<Row>*& installed() {
  static const std::vector<Row>* rows = nullptr;
  return rows;
}

std::vector<const Row*> where(bool (*keep)(const Row&)) {
  std::vector<const Row*> rows;
  for (const Row& r : Rows())
    if (keep(r)) rows.push_back(&r);
  return rows;
}

}  // namespace

void Install(const std::vector<Row>& rows) { installed() = &rows; }

const std::vector<Row>& Rows() {
  static const std::vector<Row> none;
  return installed() ? *installed() : none;
}

std::vector<const Row*> ClosableWindows() {
  return where([](const Row& r) { return !r.shortName.isEmpty(); });
}

std::vector<const Row*> StartupWindows() {
  std::vector<const Row*> rows = where([](const Row& r) { return r.startupOrder > 0; });
  // std::sort is not stable, so rows sharing a startupOrder come back in unspecified order.
  std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->startupOrder < b->startupOrder; });
  return rows;
}

std::vector<const Row*> SideBarWindows() {
  return where([](const Row& r) { return r.sideBar != nullptr; });
}

const Row* ByShortName(const QString& shortName) {
  // Rows that are never closed have an empty shortName, so an empty query would wrongly match
  // them.
  if (shortName.isEmpty()) return nullptr;
  for (const Row& r : Rows())
    if (r.shortName == shortName) return &r;
  return nullptr;
}

// The first row with a matching objectName wins.
const Row* ByObjectName(const QString& objectName) {
  for (const Row& r : Rows())
    if (r.objectName == objectName) return &r;
  return nullptr;
}

}  // namespace WindowTable
