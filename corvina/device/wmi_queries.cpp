/*
 * Answers the device page's two management questions by walking the instances that
 * management::instancesOf returns, in the order the service lists them.
 */
#include "wmi_queries.h"

#include "platform/management/management.h"

namespace corvina {

std::vector<std::string> listWmiCaptions(const std::string& className) {
  std::vector<std::string> captions;
  for (const auto& instance : management::instancesOf(className))
    captions.push_back(instance.caption().value_or(""));
  return captions;
}

std::vector<std::string> listWmiProperties(const std::string&, const std::string& classNode,
                                           const std::string& caption) {
  std::vector<std::string> texts;
  for (const auto& instance : management::instancesOf("Win32_" + classNode)) {
    // Comparing the optional caption with the string means an instance without a Caption never
    // matches.
    if (instance.caption() != caption) continue;
    for (const auto& property : instance.properties) {
      // Values that are Null, empty or exactly "1" are skipped. The caret join is not escaped, so
      // a value that contains ^ is passed through unchanged.
      if (!property.value || property.value->empty() || *property.value == "1") continue;
      texts.push_back(property.name + "^" + *property.value);
    }
    // The loop stops after the first matching instance, so a second instance with the same caption
    // adds nothing.
    break;
  }
  return texts;
}

}  // namespace corvina
