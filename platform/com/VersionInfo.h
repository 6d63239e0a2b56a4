#pragma once
// A module's version block (US English, Unicode), exported as
//   extern "C" const com::VersionInfo* ModuleVersionInfo();
// by VARNEL_COM_VERSION_EXPORT, so that tools read it like a version resource.
#include "platform/com/ModuleServer.h"

namespace com {

struct VersionInfo {
  unsigned short fileVersion[4];
  unsigned short productVersion[4];
  const char* fileVersionText;  // as written, e.g. "1, 5, 0, 1"
  const char* productVersionText;
  const char* companyName;
  const char* fileDescription;
  const char* internalName;
  const char* originalFilename;
  const char* productName;
  const char* legalCopyright;
  bool oleSelfRegister;  // the OLESelfRegister entry is present (empty)
  const char* fileType;  // dynamic-link library for 32-bit Windows in the original
};

using ModuleVersionInfoFn = const VersionInfo* (*)();

}  // namespace com

#define VARNEL_COM_VERSION_EXPORT(info) \
  VARNEL_COM_EXPORT const com::VersionInfo* ModuleVersionInfo() { return &(info); }
