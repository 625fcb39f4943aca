// The automation class "Brannock.plugin": the host's module plug-in. Its
// dispatch interface _plugin has SetUp (NewForm), StartUp (intArg) and
// InstallModules (ipodDrive), each taking its parameter by reference.
#pragma once

#include <QPointer>

#include <string>

#include "automation/dispatch.h"
#include "brannock_form.h"

namespace brannock {

class plugin : public corvina::automation::DispatchObject {
 public:
  // `pluginFolder`: the folder that holds Brannock.dll (a Windows path).
  explicit plugin(std::string pluginFolder);
  ~plugin() override;

  void SetUp(const corvina::automation::Object& NewForm);
  void StartUp(int16_t intArg);
  void InstallModules(const std::string& ipodDrive);

  Brannock_Form* form() const { return form_; }

 private:
  std::string pluginFolder_;
  corvina::automation::Object NewForm_;  // the host's main window
  QPointer<Brannock_Form> form_;          // one window per loaded plug-in, while it is loaded
};

}  // namespace brannock
