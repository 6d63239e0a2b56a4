// regsvr [-u] [-s] MODULE...
// Registers (or with -u unregisters) control modules in the registry
// stand-in of the configuration folder. -s prints nothing. The exit status is
// 0 when every module succeeded.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "platform/com/ModuleServer.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/Registry.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool unregister = false;
  bool silent = false;
  QStringList modules;
  for (const QString& arg : app.arguments().mid(1)) {
    if (arg == "-u" || arg == "/u")
      unregister = true;
    else if (arg == "-s" || arg == "/s")
      silent = true;
    else
      modules << arg;
  }
  if (modules.isEmpty()) {
    std::fprintf(stderr, "usage: regsvr [-u] [-s] MODULE...\n");
    return 2;
  }
  int status = 0;
  for (const QString& module : modules) {
    QString error;
    void* handle = com::LoadModule(module, &error);
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = handle ? reinterpret_cast<com::DllSelfRegisterFn>(dlsym(handle, entry)) : nullptr;
    if (!fn) {
      if (!silent)
        std::fprintf(stderr, "%s: %s\n", qPrintable(module), handle ? qPrintable(QString(entry) + " not found") : qPrintable(error));
      status = 1;
      continue;
    }
    const com::HRESULT hr = fn();
    if (hr != com::S_OK) status = 1;
    if (!silent)
      std::printf("%s %s: 0x%08X (%s)\n", entry, qPrintable(QFileInfo(module).fileName()), static_cast<unsigned>(hr),
                  qPrintable(com::Registry::DefaultFilePath()));
  }
  return status;
}
