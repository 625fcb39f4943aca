// Variant: the value that crosses an automation call. It is empty, Null, a
// 16-bit or 32-bit integer, text, an object, or a reference to another
// Variant (a by-reference argument the callee may write through).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace corvina::automation {

class Dispatch;
using Object = std::shared_ptr<Dispatch>;

struct Null {};

class Variant {
 public:
  enum class Type { Empty, Null, Int16, Int32, Text, Object };

  Variant() = default;
  Variant(Null) : value_(Null{}) {}
  Variant(int16_t v) : value_(v) {}
  Variant(int32_t v) : value_(v) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(Object v) : value_(std::move(v)) {}

  // A by-reference argument: reads and writes go to `target`, which must
  // outlive the call.
  static Variant byRef(Variant& target);
  bool isByRef() const { return ref_ != nullptr; }

  // The type of the value (of the referenced value for a reference).
  Type type() const;
  bool isEmpty() const { return type() == Type::Empty; }

  // Conversions with the system's rules; they raise Type mismatch (13) or
  // Overflow (6). Empty converts to 0 and to the empty text; numeric text
  // converts to a number (rounded half to even, as the system does).
  int16_t toInt16() const;
  int32_t toInt32() const;
  std::string toText() const;
  // The object; Nothing (an empty object or Empty) gives nullptr. Raises
  // Type mismatch for other values.
  Object toObject() const;

  // Stores a value; through a reference it changes the referenced Variant.
  void assign(const Variant& value);

 private:
  using Value = std::variant<std::monostate, Null, int16_t, int32_t, std::string, Object>;
  const Value& value() const { return ref_ ? ref_->value() : value_; }
  Value value_;
  Variant* ref_ = nullptr;
};

}  // namespace corvina::automation
