#pragma once
// Record and type codes of the .NET binary serialisation format, and the names our saves use.
#include <cstdint>
#include <string_view>

namespace tv::nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Int32 = 8,
  Int64 = 9,
  Single = 11,
};

enum class BinaryArrayType : uint8_t { Single = 0 };

// The game's own types live in this library; the format names it like an assembly.
inline constexpr std::string_view kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr std::string_view kBoxedInt32 = "System.Int32";
inline constexpr std::string_view kBoxedValueMember = "m_value";
inline constexpr std::string_view kEnumValueMember = "value__";

}  // namespace tv::nrbf
