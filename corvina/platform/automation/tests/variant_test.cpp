/*
 * Tests Variant's conversions and references, and calls by name on a DispatchObject. Conversion
 * cases are table-driven: the expected value is either the 16-bit result or minus the error number
 * raised, so success and failure fit in one int. Other tests cover text of each kind of value,
 * writes through a reference to a reference, and the errors raised for an unknown member, a wrong
 * argument count and a null object.
 */
#include <gtest/gtest.h>

#include "automation/dispatch.h"

namespace corvina::automation {
namespace {

// Returns the error number the action raised, or 0 when it finished without an AutomationError.
int errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

TEST(Variant, ConvertsToIntegersAsTheSystemDoes) {
  struct Case {
    Variant value;
    int expected;  // the 16-bit value, or minus the error number
  } cases[] = {
      {Variant(), 0},
      {Variant(int16_t{-7}), -7},
      {Variant(int32_t{32767}), 32767},
      {Variant(int32_t{32768}), -kErrOverflow},
      {Variant("12"), 12},
      {Variant(" 1 "), 1},
      {Variant("2.5"), 2},  // half to even
      {Variant("3.5"), 4},
      {Variant("-40000"), -kErrOverflow},
      {Variant(""), -kErrTypeMismatch},
      {Variant("1x"), -kErrTypeMismatch},
      {Variant(Null{}), -94},
      {Variant(Object()), -kErrTypeMismatch},
  };
  for (const Case& c : cases) {
    int got = 0;
    int error = errorOf([&] { got = c.value.toInt16(); });
    // A raised error is turned negative so that it can be compared with the table's negative
    // expectations.
    EXPECT_EQ(error ? -error : got, c.expected) << c.value.toText();
  }
  // 70000 fails toInt16 but fits toInt32.
  EXPECT_EQ(Variant(int32_t{70000}).toInt32(), 70000);
}

TEST(Variant, TextOfValues) {
  EXPECT_EQ(Variant().toText(), "");
  EXPECT_EQ(Variant(int16_t{-3}).toText(), "-3");
  EXPECT_EQ(Variant(int32_t{123456}).toText(), "123456");
  EXPECT_EQ(Variant("E:").toText(), "E:");
  EXPECT_EQ(errorOf([] { (void)Variant(Null{}).toText(); }), 94);
}

TEST(Variant, ByReferenceReadsAndWritesTheCallersVariable) {
  Variant drive("E:");
  Variant ref = Variant::byRef(drive);
  // byRef of a reference points straight at its target, so refOfRef reads and writes drive itself.
  Variant refOfRef = Variant::byRef(ref);
  EXPECT_TRUE(ref.isByRef());
  EXPECT_EQ(ref.type(), Variant::Type::Text);
  EXPECT_EQ(refOfRef.toText(), "E:");
  refOfRef.assign(Variant(int16_t{4}));
  // The assignment replaced drive's value and its type: Text became Int16.
  EXPECT_EQ(drive.type(), Variant::Type::Int16);
  EXPECT_EQ(drive.toInt16(), 4);
  // A copy of a value holds its own value.
  Variant copy = drive;
  copy.assign(Variant("x"));
  EXPECT_EQ(drive.toInt16(), 4);
}

TEST(Dispatch, CallsMembersByNameWithoutRegardToCase) {
  auto object = std::make_shared<DispatchObject>();
  std::string seen;
  object->addMember("SetUp", 1, [&](Arguments& args) {
    seen = args[0].toText();
    args[0].assign(Variant("changed"));
    return Variant(int16_t{1});
  });
  Variant argument("form");
  // "setup" finds the member added as "SetUp"; the member writes "changed" back through the
  // reference.
  EXPECT_EQ(callByName(object, "setup", {Variant::byRef(argument)}).toInt16(), 1);
  EXPECT_EQ(seen, "form");
  EXPECT_EQ(argument.toText(), "changed");

  EXPECT_EQ(errorOf([&] { callByName(object, "StartUp", {Variant(int16_t{1})}); }), kErrNoSuchMember);
  // The member takes one argument; calling it with none raises Wrong number of arguments, even
  // though the name matched.
  EXPECT_EQ(errorOf([&] { callByName(object, "SETUP", {}); }), kErrWrongArgumentCount);
  // Calling on a null object raises Object not set.
  EXPECT_EQ(errorOf([&] { callByName(nullptr, "setup", {argument}); }), kErrObjectNotSet);
  try {
    callByName(object, "nothing");
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.description(), "Object doesn't support this property or method");
  }
}

}  // namespace
}  // namespace corvina::automation
