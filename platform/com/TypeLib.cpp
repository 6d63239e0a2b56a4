/*
 * Finds an interface member by dispatch id or case-insensitive name; the first match in member
 * order wins, else null.
 */
#include "platform/com/TypeLib.h"

namespace com {

const MemberInfo* InterfaceInfo::Find(DISPID id) const {
  for (const MemberInfo& m : members)
    if (m.id == id) return &m;
  return nullptr;
}

const MemberInfo* InterfaceInfo::Find(const QString& name) const {
  for (const MemberInfo& m : members)
    if (m.name.compare(name, Qt::CaseInsensitive) == 0) return &m;
  return nullptr;
}

}  // namespace com
