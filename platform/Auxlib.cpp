/*
 * Wraps an optional shared library that is opened with dlopen on first use. Each function it
 * offers is looked up by name into one static Library record. Every public call goes through
 * loaded(), which tries the load only once. When a symbol is missing, the call works its result
 * out locally instead. SetLibraryPath closes the handle and resets the record, so the next call
 * loads again from the new path.
 */
#include "platform/Auxlib.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace Auxlib {
namespace {

struct Library {
  void* handle = nullptr;
  // Set before dlopen, so a failed load is not attempted again until SetLibraryPath resets the
  // record.
  bool tried = false;
  QString path;
  int32_t (*getVer)() = nullptr;
  double (*intlVal)(const char*) = nullptr;
  void (*floatToInternal)(float, int32_t*) = nullptr;
  void (*internalToFloat)(int32_t, float*) = nullptr;
  int32_t (*fileExists)(const char*) = nullptr;
};

Library& lib() {
  static Library l;
  return l;
}

template <typename F>
void resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
}

Library& loaded() {
  Library& l = lib();
  if (l.tried) return l;
  l.tried = true;
  const QString path = LibraryPath();
  l.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!l.handle) return l;
  resolve(l.handle, "GetAUXLIBver", l.getVer);
  resolve(l.handle, "IntlVal", l.intlVal);
  resolve(l.handle, "FloatToInternal", l.floatToInternal);
  resolve(l.handle, "InternalToFloat", l.internalToFloat);
  resolve(l.handle, "FileExists", l.fileExists);
  return l;
}

}  // namespace

QString LibraryPath() {
  // An explicit path wins. An empty one brings back the default beside the executable, or in the
  // current directory before the application object exists.
  if (!lib().path.isEmpty()) return lib().path;
  const QString dir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir(dir).filePath("libauxlib32.so");
}

void SetLibraryPath(const QString& path) {
  Library& l = lib();
  if (l.handle) dlclose(l.handle);
  l = Library{};
  l.path = path;
}

std::optional<int32_t> GetAUXLIBver() {
  Library& l = loaded();
  if (!l.getVer) return std::nullopt;
  return l.getVer();
}

double IntlVal(const QString& text) {
  Library& l = loaded();
  return l.intlVal ? l.intlVal(text.toUtf8().constData()) : 0.0;
}

void FloatToInternal(float value, int32_t& image) {
  Library& l = loaded();
  // Without the library the float's bits are copied unchanged, so 1.0f gives 0x3F800000.
  if (l.floatToInternal)
    l.floatToInternal(value, &image);
  else
    std::memcpy(&image, &value, sizeof value);
}

void InternalToFloat(int32_t image, float& value) {
  Library& l = loaded();
  if (l.internalToFloat)
    l.internalToFloat(image, &value);
  else
    std::memcpy(&value, &image, sizeof image);
}

bool FileExists(const QString& path) {
  Library& l = loaded();
  return l.fileExists ? l.fileExists(path.toUtf8().constData()) != 0 : QFileInfo(path).isFile();
}

}  // namespace Auxlib
