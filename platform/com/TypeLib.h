#pragma once
// Type-library descriptions: what a module declares about its interfaces and
// classes. Dispatch uses them to check and convert arguments; registration
// writes them to the registry.
#include <QString>
#include <QUuid>
#include <vector>

#include "platform/com/ComTypes.h"

namespace com {

// The declared type of a parameter or result.
enum class ParamType { Void, Bool, I2, I4, Text, Bytes, Variant, Color };

struct ParamInfo {
  QString name;
  ParamType type = ParamType::Variant;
};

enum class MemberKind { Method, Property };

// Flags of a property.
constexpr unsigned kBindable = 0x1;
constexpr unsigned kRequestEdit = 0x2;

struct MemberInfo {
  DISPID id = 0;
  QString name;
  MemberKind kind = MemberKind::Method;
  ParamType result = ParamType::Void;  // a property's type
  std::vector<ParamInfo> params;
  unsigned flags = 0;
};

struct InterfaceInfo {
  QUuid iid;
  QString name;
  QString helpString;
  bool hidden = false;
  std::vector<MemberInfo> members;

  const MemberInfo* Find(DISPID id) const;
  const MemberInfo* Find(const QString& name) const;  // case-insensitive
};

struct CoClassInfo {
  QUuid clsid;
  QString name;
  QString helpString;
  bool creatable = true;
  bool control = true;
};

// Library flag: a library of controls.
constexpr unsigned kLibFlagControl = 0x2;

struct TypeLibInfo {
  QUuid libid;
  QString name;
  unsigned short major = 1;
  unsigned short minor = 0;
  unsigned lcid = 0x409;  // US English
  unsigned flags = kLibFlagControl;
  QString helpString;
  QString helpFile;
  InterfaceInfo dispatch;  // the default interface
  InterfaceInfo events;    // the default source
  CoClassInfo coclass;

  QString VersionText() const { return QString("%1.%2").arg(major).arg(minor); }
};

}  // namespace com
