/*
 * Produces a .NET binary serialisation stream for a SaveRecord by appending records to one growing
 * byte vector. The record's type picks one of three shapes: a boxed integer, a single object, or a
 * list with its backing array. Each class is visited once for its layout, which is written only
 * the first time that class appears, and once per object for its values. Object, library and
 * enumeration ids come from one counter, so the order of the calls fixes the numbers in the
 * stream. The root must take the first id, because the header has already promised it.
 */
#include "persistence/NrbfWriter.h"

#include <bit>
#include <map>
#include <string>

#include "persistence/NrbfFormat.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveRecordSchema.h"

namespace tv {

namespace {

using namespace nrbf;

// Appends primitive values at the end of Bytes. Nothing goes back to patch earlier output, so ids
// and counts must be known when they are written.
class Out {
 public:
  std::vector<uint8_t> Bytes;

  void U8(uint8_t v) { Bytes.push_back(v); }
  void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }
  void I32(int32_t v) {
    // Shifted as unsigned and written low byte first: 300 is 0x12C and becomes 2C 01 00 00.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  void I64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  void F32(float v) { I32(std::bit_cast<int32_t>(v)); }
  // Length-prefixed UTF-8 with a 7-bit encoded length.
  void String(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    // Each byte takes the low 7 bits, with the top bit set while more follow. 300 gives AC,
    // leaving 300 >> 7 = 2, which is written as 02. An empty string is a single zero byte.
    while (n >= 0x80) {
      U8(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    Bytes.insert(Bytes.end(), s.begin(), s.end());
  }
};

// Name is only a view, so the text behind it must live until the layout has been written.
struct MemberInfo {
  std::string_view Name;
  BinaryType Type;
  PrimitiveType Primitive = PrimitiveType::None;
  std::string ClassName;  // for Class members
};

// Collects the member layout of a class.
struct LayoutVisitor {
  // The visits append in schema order, and ValueVisitor follows the same order, so layout and
  // values line up. The values passed in are ignored.
  std::vector<MemberInfo> Members;
  void Bool(std::string_view n, bool&) { Members.push_back({n, BinaryType::Primitive, PrimitiveType::Boolean, {}}); }
  void Int32(std::string_view n, int&) { Members.push_back({n, BinaryType::Primitive, PrimitiveType::Int32, {}}); }
  void Int64(std::string_view n, int64_t&) { Members.push_back({n, BinaryType::Primitive, PrimitiveType::Int64, {}}); }
  void Single(std::string_view n, float&) { Members.push_back({n, BinaryType::Primitive, PrimitiveType::Single, {}}); }
  void SingleStoredFromDouble(std::string_view n, double&) {
    // Declared as Single although the field is a double. This must agree with ValueVisitor, which
    // writes four bytes for it.
    Members.push_back({n, BinaryType::Primitive, PrimitiveType::Single, {}});
  }
  template <class E>
  void Enum(std::string_view n, E&) {
    Members.push_back({n, BinaryType::Class, PrimitiveType::None, std::string(ClassName<E>::Value)});
  }
};

// Serves one stream: the ids and the classes already described hold only within it.
class Writer {
 public:
  Out out;

  void Header() {
    // The root id is written as 1 before any object exists, so the first NextId call afterwards
    // has to be for the root object.
    out.Record(RecordType::SerializedStreamHeader);
    out.I32(1);   // root object id
    out.I32(-1);  // header id
    out.I32(1);   // major version
    out.I32(0);   // minor version
  }
  void End() { out.Record(RecordType::MessageEnd); }

  int32_t Library() {
    // The first call writes a whole library record, so it must not happen in the middle of another
    // record. Object and List call it before starting theirs; the later calls inside layouts only
    // return the id.
    if (libraryId_ == 0) {
      libraryId_ = NextId();
      out.Record(RecordType::BinaryLibrary);
      out.I32(libraryId_);
      out.String(kLibraryName);
    }
    return libraryId_;
  }

  int32_t NextId() { return nextId_++; }

  // A class object: the first of its class carries the member layout, later ones point at it.
  template <class T>
  void Object(int32_t id, T record) {
    // The record is a copy because the visitors take non-const references. The class name is the
    // key that tells whether its layout is already in the stream.
    std::string_view name = ClassName<T>::Value;
    auto known = metadata_.find(std::string(name));
    if (known != metadata_.end()) {
      out.Record(RecordType::ClassWithId);
      out.I32(id);
      out.I32(known->second);
    } else {
      LayoutVisitor layout;
      VisitMembers(record, layout);
      // Must come before the class record begins, as it may itself write a record.
      int32_t lib = Library();
      // Later objects of this class name this id, which belongs to the object carrying the layout,
      // not to a separate description.
      metadata_[std::string(name)] = id;
      out.Record(RecordType::ClassWithMembersAndTypes);
      out.I32(id);
      out.String(name);
      WriteLayout(layout.Members);
      out.I32(lib);
    }
    // The values follow directly in both cases; a ClassWithId record has no layout of its own.
    ValueVisitor values{*this};
    VisitMembers(record, values);
  }

  void WriteLayout(const std::vector<MemberInfo>& members) {
    out.I32(static_cast<int32_t>(members.size()));
    // Names, type codes and type details form three separate groups, in this order, which is why
    // the members are walked three times.
    for (const auto& m : members) out.String(m.Name);
    for (const auto& m : members) out.U8(static_cast<uint8_t>(m.Type));
    for (const auto& m : members) {
      if (m.Type == BinaryType::Primitive) {
        out.U8(static_cast<uint8_t>(m.Primitive));
      } else {
        out.String(m.ClassName);
        out.I32(Library());
      }
    }
  }

  // An enumeration member: a value-type object written in place, with a negative id as the
  // format gives embedded value types.
  template <class E>
  void EnumObject(E value) {
    std::string_view name = ClassName<E>::Value;
    // Drawn from the common counter and then negated: if the next number is 5, the object gets -5
    // and 5 is used up, so no other object has either.
    int32_t id = -NextId();
    auto known = metadata_.find(std::string(name));
    if (known != metadata_.end()) {
      out.Record(RecordType::ClassWithId);
      out.I32(id);
      out.I32(known->second);
    } else {
      // The negative id is kept as it is, so later values of the same enumeration refer to a
      // negative metadata id.
      metadata_[std::string(name)] = id;
      out.Record(RecordType::ClassWithMembersAndTypes);
      out.I32(id);
      out.String(name);
      WriteLayout({MemberInfo{kEnumValueMember, BinaryType::Primitive, PrimitiveType::Int32, {}}});
      out.I32(Library());
    }
    out.I32(static_cast<int32_t>(value));
  }

  // Writes the bare values and ignores the names, as the layout already gives them. Only an
  // enumeration writes a record of its own.
  struct ValueVisitor {
    Writer& w;
    void Bool(std::string_view, bool& v) { w.out.U8(v ? 1 : 0); }
    void Int32(std::string_view, int& v) { w.out.I32(v); }
    void Int64(std::string_view, int64_t& v) { w.out.I64(v); }
    void Single(std::string_view, float& v) { w.out.F32(v); }
    // Narrowed to float, so digits beyond its precision are lost on saving.
    void SingleStoredFromDouble(std::string_view, double& v) { w.out.F32(static_cast<float>(v)); }
    template <class E>
    void Enum(std::string_view, E& v) {
      w.EnumObject(v);
    }
  };

  template <class T>
  void List(const std::vector<T>& items) {
    // Built by repeated Add: capacity 4, then doubling; every Add bumps the version.
    int32_t size = static_cast<int32_t>(items.size());
    // An empty list has capacity 0 and an array without slots. Five items give 4, then 8.
    int32_t capacity = 0;
    if (size > 0) {
      capacity = 4;
      while (capacity < size) capacity *= 2;
    }
    // The root takes id 1, the library 2, the array 3 and the items 4 onwards. Calling Library
    // first would give the root an id the header does not name.
    int32_t rootId = NextId();
    int32_t lib = Library();
    std::string element(ClassName<T>::Value);
    out.Record(RecordType::SystemClassWithMembersAndTypes);
    out.I32(rootId);
    out.String(std::string(kListPrefix) + element + ", " + std::string(kLibraryName) + "]]");
    out.I32(3);
    out.String("_items");
    out.String("_size");
    out.String("_version");
    out.U8(static_cast<uint8_t>(BinaryType::Class));
    out.U8(static_cast<uint8_t>(BinaryType::Primitive));
    out.U8(static_cast<uint8_t>(BinaryType::Primitive));
    out.String(element + "[]");
    out.I32(lib);
    out.U8(static_cast<uint8_t>(PrimitiveType::Int32));
    out.U8(static_cast<uint8_t>(PrimitiveType::Int32));
    int32_t arrayId = NextId();
    // Points forward: the array's record comes only after the list object is complete.
    out.Record(RecordType::MemberReference);
    out.I32(arrayId);
    out.I32(size);
    out.I32(size);  // _version

    out.Record(RecordType::BinaryArray);
    out.I32(arrayId);
    out.U8(static_cast<uint8_t>(BinaryArrayType::Single));
    out.I32(1);  // rank
    out.I32(capacity);
    out.U8(static_cast<uint8_t>(BinaryType::Class));
    out.String(element);
    out.I32(lib);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < size; ++i) {
      // All item ids are reserved here, since the array's references precede the objects. The loop
      // at the end must use the same ids in the same order.
      ids.push_back(NextId());
      out.Record(RecordType::MemberReference);
      out.I32(ids.back());
    }
    // The spare slots must be written too, or the array would end short of its capacity. Three
    // items in 4 slots leave one ObjectNull, five in 8 leave a run of 3 with a one-byte count, and
    // 600 in 1024 leave 424, which needs the four-byte count.
    int32_t nulls = capacity - size;
    if (nulls == 1) {
      out.Record(RecordType::ObjectNull);
    } else if (nulls > 1 && nulls < 256) {
      out.Record(RecordType::ObjectNullMultiple256);
      out.U8(static_cast<uint8_t>(nulls));
    } else if (nulls >= 256) {
      out.Record(RecordType::ObjectNullMultiple);
      out.I32(nulls);
    }
    // The first item carries the layout, the others refer to it.
    for (int32_t i = 0; i < size; ++i) Object(ids[i], items[i]);
  }

  // A system class, so no library is declared and no library id follows the layout.
  void BoxedInt(int32_t value) {
    out.Record(RecordType::SystemClassWithMembersAndTypes);
    out.I32(NextId());
    out.String(kBoxedInt32);
    out.I32(1);
    out.String(kBoxedValueMember);
    out.U8(static_cast<uint8_t>(BinaryType::Primitive));
    out.U8(static_cast<uint8_t>(PrimitiveType::Int32));
    out.I32(value);
  }

 private:
  int32_t nextId_ = 1;
  int32_t libraryId_ = 0;
  // Class name to the id of the object that carried its layout, for records and enumerations
  // alike.
  std::map<std::string, int32_t> metadata_;
};

}  // namespace

std::vector<uint8_t> NrbfWriter::Serialize(const SaveRecord& record) {
  // Refused before anything is written, since the header would name a root that never follows.
  if (std::holds_alternative<std::monostate>(record)) throw SaveDataError("there is no object to serialise");
  Writer w;
  w.Header();
  std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        // Never reached, as the check above has thrown; std::visit still needs a branch that
        // compiles for this type.
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, int32_t>) {
          w.BoxedInt(r);
        } else if constexpr (std::is_same_v<T, SettingsStore> || std::is_same_v<T, AnalyticsStore>) {
          // The first id taken, so it is the 1 the header names.
          int32_t id = w.NextId();
          w.Object(id, r);
        } else {
          w.List(r);
        }
      },
      record);
  w.End();
  return std::move(w.out.Bytes);
}

std::vector<uint8_t> NrbfWriter::SerializeToBuffer(const SaveRecord& record) {
  std::vector<uint8_t> bytes = Serialize(record);
  // A stream of 300 bytes is padded to 512, one of exactly 256 stays as it is. The reader accepts
  // the zeros after MessageEnd.
  size_t capacity = 256;
  while (capacity < bytes.size()) capacity *= 2;
  bytes.resize(capacity, 0);
  return bytes;
}

}  // namespace tv
