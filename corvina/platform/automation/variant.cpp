/*
 * Implements Variant. The value lives in a std::variant whose alternative index maps to Type, and
 * every read goes through value(), which follows ref_ so that a reference sees its target's
 * current value. Integer conversions first turn any value into a long long through integerOf, and
 * then toInteger checks the range of the requested width. Text is parsed by parseNumber and
 * rounded half to even. assign copies the source before storing, so a Variant can be assigned from
 * itself or from its own target.
 */
#include "variant.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "automation_error.h"

namespace corvina::automation {
namespace {

// The error number raised when Null is converted to a number or to text.
constexpr int kErrInvalidUseOfNull = 94;

// A number written as text: optional blanks, sign, digits, a decimal point.
double parseNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // Text that is empty or all blanks is rejected here, before strtod sees it.
  if (*begin == '\0') throw AutomationError(kErrTypeMismatch);
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(begin, &end);
  while (*end == ' ' || *end == '\t') ++end;
  // This rejects text with no digits at all (end == begin) and any character after the number and
  // its trailing blanks, as in "1x". It also rejects infinity and NaN, which strtod would
  // otherwise accept.
  if (end == begin || *end != '\0' || !std::isfinite(value)) throw AutomationError(kErrTypeMismatch);
  return value;
}

template <typename Int>
Int toInteger(long long value) {
  // The comparison is made in long long, so for example 32768 given to int16_t raises Overflow
  // instead of wrapping.
  if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
    throw AutomationError(kErrOverflow);
  return static_cast<Int>(value);
}

using Value = std::variant<std::monostate, Null, int16_t, int32_t, std::string, Object>;

long long integerOf(const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (std::holds_alternative<Null>(value)) throw AutomationError(kErrInvalidUseOfNull);
  if (auto* i = std::get_if<int16_t>(&value)) return *i;
  if (auto* i = std::get_if<int32_t>(&value)) return *i;
  if (auto* s = std::get_if<std::string>(&value)) {
    double number = parseNumber(*s);
    // Rounds half to even, as the system's integer conversion does.
    double rounded = std::nearbyint(number);
    // Text is limited to the int32 range here, whatever width was asked for: "-40000" passes this
    // check and then overflows in toInteger<int16_t>.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) throw AutomationError(kErrOverflow);
    return static_cast<long long>(rounded);
  }
  throw AutomationError(kErrTypeMismatch);
}

}  // namespace

Variant Variant::byRef(Variant& target) {
  Variant reference;
  // A reference to a reference takes over its target, so references are never chained more than
  // one level deep.
  reference.ref_ = target.ref_ ? target.ref_ : &target;
  return reference;
}

Variant::Type Variant::type() const {
  // The cases follow the order of the alternatives in Value; index 0, the monostate, is Empty.
  switch (value().index()) {
    case 1: return Type::Null;
    case 2: return Type::Int16;
    case 3: return Type::Int32;
    case 4: return Type::Text;
    case 5: return Type::Object;
    default: return Type::Empty;
  }
}

int16_t Variant::toInt16() const { return toInteger<int16_t>(integerOf(value())); }

int32_t Variant::toInt32() const { return toInteger<int32_t>(integerOf(value())); }

std::string Variant::toText() const {
  const Value& v = value();
  if (std::holds_alternative<std::monostate>(v)) return {};
  if (std::holds_alternative<Null>(v)) throw AutomationError(kErrInvalidUseOfNull);
  if (auto* i = std::get_if<int16_t>(&v)) return std::to_string(*i);
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  throw AutomationError(kErrTypeMismatch);
}

Object Variant::toObject() const {
  const Value& v = value();
  // Empty counts as Nothing and gives nullptr; any other kind of value that is not an object falls
  // through to Type mismatch.
  if (std::holds_alternative<std::monostate>(v)) return nullptr;
  if (auto* o = std::get_if<Object>(&v)) return *o;
  throw AutomationError(kErrTypeMismatch);
}

void Variant::assign(const Variant& source) {
  // The source's value is copied before anything is stored, because source may be this Variant or
  // the target it refers to. For example, ref.assign(ref) copies the target's value and then
  // stores it back into that target.
  Value copy = source.value();
  if (ref_)
    ref_->value_ = std::move(copy);
  else
    value_ = std::move(copy);
}

}  // namespace corvina::automation
