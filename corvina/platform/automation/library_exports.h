// The four exports of a self-registering plug-in library and the macro that
// defines them. A library names its type library (its file's base name) and
// the creatable class; it then serves "<type library>.<class>":
//
//   CORVINA_AUTOMATION_LIBRARY("Brannock", "plugin", [] { return std::make_shared<Plugin>(); })
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "dispatch.h"

namespace corvina::automation {

// Results of the exports, with the values of the system's result codes.
constexpr int32_t S_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
constexpr int32_t SELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);

class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual Object CreateInstance() = 0;
};

// Signatures of the exports, for the loader and the regsvr tool.
using DllRegisterServerFn = int32_t (*)();
using DllUnregisterServerFn = int32_t (*)();
using DllGetClassObjectFn = int32_t (*)(const char* className, ClassFactory** factory);
using DllCanUnloadNowFn = int32_t (*)();

// Registers or unregisters `className` for the library holding `address`
// (a function of that library).
int32_t registerLibraryClass(const char* className, const void* address);
int32_t unregisterLibraryClass(const char* className);

// The factory of a library: counts the objects it made that are still alive.
class CountingFactory : public ClassFactory {
 public:
  explicit CountingFactory(std::function<Object()> make) : make_(std::move(make)) {}
  Object CreateInstance() override {
    Object made = make_();
    if (!made) return nullptr;
    ++live_;
    // The object is kept by a second owner whose end lowers the count.
    return Object(made.get(), [made, this](Dispatch*) mutable {
      made.reset();
      --live_;
    });
  }
  bool anyAlive() const { return live_ > 0; }

 private:
  std::function<Object()> make_;
  std::atomic<int> live_{0};
};

}  // namespace corvina::automation

#define CORVINA_AUTOMATION_LIBRARY(typeLibrary, className, makeObject)                                   \
  namespace {                                                                                           \
  corvina::automation::CountingFactory& libraryFactory() {                                              \
    static corvina::automation::CountingFactory factory(makeObject);                                    \
    return factory;                                                                                     \
  }                                                                                                     \
  }                                                                                                     \
  extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {                       \
    return corvina::automation::registerLibraryClass(typeLibrary "." className,                         \
                                                     reinterpret_cast<const void*>(&libraryFactory));   \
  }                                                                                                     \
  extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {                     \
    return corvina::automation::unregisterLibraryClass(typeLibrary "." className);                      \
  }                                                                                                     \
  extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(                          \
      const char* requested, corvina::automation::ClassFactory** factory) {                             \
    if (!factory) return corvina::automation::CLASS_E_CLASSNOTAVAILABLE;                                \
    *factory = nullptr;                                                                                 \
    if (!requested || !corvina::automation::sameNameIgnoringCase(requested, typeLibrary "." className)) \
      return corvina::automation::CLASS_E_CLASSNOTAVAILABLE;                                            \
    *factory = &libraryFactory();                                                                       \
    return corvina::automation::S_OK;                                                                   \
  }                                                                                                     \
  extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() {                         \
    return libraryFactory().anyAlive() ? corvina::automation::S_FALSE : corvina::automation::S_OK;      \
  }
