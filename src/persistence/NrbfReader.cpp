/*
 * Turns a .NET binary serialisation stream into a SaveRecord in two phases. First the records are
 * read front to back, and class objects, arrays, layouts and library names are filed in maps under
 * their ids, with references left as bare numbers. Once the end record and the trailing zeros have
 * been checked, the object named by the header is looked up and its class name picks the record
 * type to build. Binding then walks the expected members in order, checks names and types against
 * the stored layout, and follows ids through the maps. A failed check throws, so the caller gets a
 * complete record or none.
 */
#include "persistence/NrbfReader.h"

#include <bit>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "persistence/NrbfFormat.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveRecordSchema.h"
#include "platform/core/Format.h"

namespace tv {

namespace {

using namespace nrbf;

// Class objects may hold value-type objects in place (enumerations); nothing deeper is ours.
constexpr int kMaxNesting = 1;

// Being noreturn, it can end a switch default or a failed lookup without a dummy return value
// after it.
[[noreturn]] void Fail(const std::string& why) { throw SaveDataError(why); }

// Names from the stream go into messages: keep them short and printable.
std::string Printable(std::string_view s) {
  // Takes at most 80 bytes and adds "..." when more were cut. Each byte outside 32 to 126 becomes
  // '?', so one multi-byte character can give several.
  std::string out;
  for (char c : s.substr(0, 80)) out += (c >= 32 && c < 127) ? c : '?';
  if (s.size() > 80) out += "...";
  return out;
}

// One entry of a class layout. Type decides what else is filled in: Primitive for a primitive
// member, ClassName and LibraryId for a class member.
struct Member {
  std::string Name;
  BinaryType Type = BinaryType::Primitive;
  PrimitiveType Primitive = PrimitiveType::None;
  std::string ClassName;
  int32_t LibraryId = 0;
};

// A layout is shared by pointer between the object that declared it and the later ClassWithId
// objects that name it. LibraryId stays 0 for system classes, whose records carry none.
struct ClassMeta {
  std::string Name;
  bool IsSystem = false;
  int32_t LibraryId = 0;
  std::vector<Member> Members;
};

// What tells which other field counts: Integer or Single for a primitive, Id for a reference or an
// inline object, none for null.
struct Value {
  enum Kind { Null, Primitive, Reference, Inline } What = Null;
  int64_t Integer = 0;  // Boolean, Int32, Int64
  float Single = 0;
  int32_t Id = 0;  // Reference or Inline
};

// Values runs parallel to Meta->Members: entry i is the value of member i. The binding code relies
// on this when it indexes both with one position.
struct ClassObject {
  std::shared_ptr<const ClassMeta> Meta;
  std::vector<Value> Values;
};

// The slots are kept as runs, so a long stretch of nulls costs one entry. The run counts add up to
// Length exactly.
struct ArrayObject {
  std::string ElementClass;
  int32_t ElementLibrary = 0;
  int32_t Length = 0;
  struct Run {
    int32_t Id = 0;     // 0: a run of nulls
    int32_t Count = 1;  // slots covered
  };
  // For example, a reference to object 4 followed by three nulls is stored as {4, 1}, {0, 3}.
  std::vector<Run> Runs;
};

// Good for one stream: the position and the id maps are filled by Parse and never reset.
class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Reads the header, then top-level records until MessageEnd, and binds last. Binding has to wait
  // because references may point forward: a list names its item array, and the array its items,
  // before those objects appear.
  SaveRecord Parse() {
    if (ReadRecordType() != RecordType::SerializedStreamHeader) Fail("the stream does not start with a header record");
    rootId_ = I32();
    int32_t headerId = I32(), major = I32(), minor = I32();
    (void)headerId;
    if (major != 1 || minor != 0)
      Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    // Id 0 is refused for objects, so a root of 0 could never be found.
    if (rootId_ == 0) Fail("the header names no root object");
    for (;;) {
      // Taken before the type byte is read, so that the message points at the record itself.
      size_t at = pos_;
      RecordType t = ReadRecordType();
      if (t == RecordType::MessageEnd) break;
      switch (t) {
        case RecordType::BinaryLibrary: Library(); break;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: ClassRecord(t, 0); break;
        case RecordType::BinaryArray: Array(); break;
        default: Fail("unexpected record type " + std::to_string(int(t)) + " at offset " + std::to_string(at));
      }
    }
    // The bytes after MessageEnd may only be padding, so the first non-zero one is an error.
    for (size_t i = pos_; i < bytes_.size(); ++i)
      if (bytes_[i] != 0) Fail("unexpected data after the end of the stream at offset " + std::to_string(i));
    return Root();
  }

 private:
  // --- bytes ---
  void Need(size_t n) {
    // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n. Readers call this before touching bytes_.
    if (bytes_.size() - pos_ < n)
      Fail("the stream is truncated at offset " + std::to_string(pos_) + " (" + std::to_string(n) + " bytes needed, " +
           std::to_string(bytes_.size() - pos_) + " left)");
  }
  uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  int32_t I32() {
    Need(4);
    // Assembled low byte first in an unsigned value, whatever the host's byte order: 2C 01 00 00
    // gives 0x12C, which is 300.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  int64_t I64() {
    Need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(bytes_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return static_cast<int64_t>(v);
  }
  // Any byte may come out of the cast, known or not. Callers compare the result or switch on it
  // with a default that fails.
  RecordType ReadRecordType() { return static_cast<RecordType>(U8()); }
  std::string String() {
    size_t at = pos_;
    uint32_t length = 0;
    // The length comes in groups of 7 bits, lowest first, and the top bit of a byte says another
    // follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    for (int shift = 0;; shift += 7) {
      if (shift > 28) Fail("bad string length at offset " + std::to_string(at));
      uint8_t b = U8();
      // The fifth byte may add only three bits, which keeps the length below 2^31. A continuation
      // bit here is also above 0x07, so a sixth byte is never read.
      if (shift == 28 && b > 0x07) Fail("bad string length at offset " + std::to_string(at));
      length |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // Checked before the string is built, so a false length cannot cause a large allocation.
    Need(length);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    // The decoded text is thrown away; decoding serves only to validate, and the original bytes
    // are returned.
    std::u32string check;
    if (!Format::DecodeUtf8(s, check)) Fail("a string at offset " + std::to_string(at) + " is not valid UTF-8");
    return s;
  }
  // A count of items each taking at least minBytes: refused before anything is sized from it.
  int32_t Count(const char* what, size_t minBytes) {
    // The sign is tested first, since a negative count would turn into a huge size_t. With 2 bytes
    // per member, a count of 1000 is refused unless at least 2000 bytes are left.
    size_t at = pos_;
    int32_t n = I32();
    if (n < 0 || static_cast<size_t>(n) * minBytes > bytes_.size() - pos_)
      Fail(std::string("impossible ") + what + " " + std::to_string(n) + " at offset " + std::to_string(at));
    return n;
  }

  // --- records ---
  void Library() {
    // emplace leaves an existing entry alone and reports it, which is how a second declaration of
    // the same id is caught.
    int32_t id = I32();
    std::string name = String();
    if (id == 0 || !libraries_.emplace(id, std::move(name)).second)
      Fail("library id " + std::to_string(id) + " is invalid or declared twice");
  }

  // Class objects, inline objects and arrays share this one set of ids, so an id can never mean
  // both a class object and an array.
  void DefineObject(int32_t id) {
    if (id == 0 || objectIds_.count(id)) Fail("object id " + std::to_string(id) + " is invalid or used twice");
    objectIds_.insert(id);
  }

  // Reads one class object (its record type already read); returns its id.
  int32_t ClassRecord(RecordType t, int depth) {
    // The id is claimed before the members are read, so an object nested inside this one cannot
    // take it as well.
    int32_t id = I32();
    DefineObject(id);
    std::shared_ptr<const ClassMeta> meta;
    if (t == RecordType::ClassWithId) {
      int32_t metadataId = I32();
      // Only an object that spelled out its layout is filed in metadata_. A ClassWithId record
      // must name that object, not another ClassWithId object.
      auto it = metadata_.find(metadataId);
      if (it == metadata_.end()) Fail("object " + std::to_string(id) + " refers to unknown class metadata");
      meta = it->second;
    } else {
      auto m = std::make_shared<ClassMeta>();
      m->IsSystem = t == RecordType::SystemClassWithMembersAndTypes;
      m->Name = String();
      int32_t count = Count("member count", 2);  // a name byte and a type byte each
      m->Members.resize(static_cast<size_t>(count));
      // The stream holds all names, then all type codes, then the extra type details, so one loop
      // per group is needed; merging them would read the wrong bytes.
      for (auto& mem : m->Members) mem.Name = String();
      for (auto& mem : m->Members) mem.Type = static_cast<BinaryType>(U8());
      for (auto& mem : m->Members) {
        switch (mem.Type) {
          case BinaryType::Primitive: mem.Primitive = static_cast<PrimitiveType>(U8()); break;
          case BinaryType::Class:
            mem.ClassName = String();
            mem.LibraryId = I32();
            break;
          default:
            Fail("member '" + Printable(mem.Name) + "' of '" + Printable(m->Name) + "' has an unsupported type " +
                 std::to_string(int(mem.Type)));
        }
      }
      // Comes after the member details and only for non-system classes. Reading it for a system
      // class would swallow the first four bytes of its values.
      if (!m->IsSystem) m->LibraryId = I32();
      meta = m;
      metadata_[id] = meta;
    }
    ClassObject obj;
    obj.Meta = meta;
    obj.Values.reserve(meta->Members.size());
    // Values follow in layout order. MemberValue may come back into ClassRecord for an inline
    // object, which is therefore filed in classes_ before its owner.
    for (const auto& mem : meta->Members) obj.Values.push_back(MemberValue(mem, depth));
    classes_[id] = std::move(obj);
    return id;
  }

  // A primitive value is stored bare, with no record type in front, so the layout alone decides
  // how many bytes to take. A class member's value starts with a record of its own.
  Value MemberValue(const Member& mem, int depth) {
    Value v;
    if (mem.Type == BinaryType::Primitive) {
      v.What = Value::Primitive;
      switch (mem.Primitive) {
        case PrimitiveType::Boolean: {
          uint8_t b = U8();
          if (b > 1) Fail("boolean member '" + Printable(mem.Name) + "' holds " + std::to_string(b));
          v.Integer = b;
          break;
        }
        case PrimitiveType::Int32: v.Integer = I32(); break;
        case PrimitiveType::Int64: v.Integer = I64(); break;
        // The 32 bits are taken over as they are, not converted from an integer.
        case PrimitiveType::Single: v.Single = std::bit_cast<float>(I32()); break;
        default:
          Fail("member '" + Printable(mem.Name) + "' has an unsupported primitive type " +
               std::to_string(int(mem.Primitive)));
      }
      return v;
    }
    for (;;) {
      size_t at = pos_;
      RecordType t = ReadRecordType();
      switch (t) {
        // A library declaration may stand in front of the value. It is filed, and the loop goes on
        // to the record that really holds the value.
        case RecordType::BinaryLibrary: Library(); continue;
        case RecordType::MemberReference:
          v.What = Value::Reference;
          // Whether the target exists is not checked here, as it may come later in the stream.
          v.Id = I32();
          return v;
        case RecordType::ObjectNull: v.What = Value::Null; return v;
        case RecordType::ClassWithId:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::SystemClassWithMembersAndTypes:
          // A top-level object has depth 0 and may hold inline objects at depth 1; those may hold
          // none. This also bounds the recursion between ClassRecord and MemberValue.
          if (depth >= kMaxNesting) Fail("objects nested too deeply at offset " + std::to_string(at));
          v.What = Value::Inline;
          v.Id = ClassRecord(t, depth + 1);
          return v;
        default:
          Fail("unexpected record type " + std::to_string(int(t)) + " for member '" + Printable(mem.Name) +
               "' at offset " + std::to_string(at));
      }
    }
  }

  // Reads the fixed header fields in stream order, then item records until their runs cover the
  // declared length.
  void Array() {
    int32_t id = I32();
    DefineObject(id);
    if (U8() != static_cast<uint8_t>(BinaryArrayType::Single)) Fail("only single-dimension arrays are expected");
    if (I32() != 1) Fail("only arrays of rank 1 are expected");
    size_t at = pos_;
    ArrayObject a;
    // A few bytes can stand for very many nulls, so the bytes left say little about a valid
    // length. The bound is MaxListLength, 65536, instead.
    a.Length = I32();
    if (a.Length < 0 || a.Length > NrbfReader::MaxListLength)
      Fail("array length " + std::to_string(a.Length) + " at offset " + std::to_string(at) + " is out of range");
    if (U8() != static_cast<uint8_t>(BinaryType::Class)) Fail("only arrays of class objects are expected");
    a.ElementClass = String();
    a.ElementLibrary = I32();
    int32_t filled = 0;
    while (filled < a.Length) {
      size_t itemAt = pos_;
      RecordType t = ReadRecordType();
      ArrayObject::Run run;
      switch (t) {
        // Id 0 marks nulls in a run, so a reference to id 0 is treated as a null slot as well.
        case RecordType::MemberReference: run.Id = I32(); break;
        case RecordType::ObjectNull: break;
        case RecordType::ObjectNullMultiple256: run.Count = U8(); break;
        case RecordType::ObjectNullMultiple: run.Count = I32(); break;
        default:
          Fail("unexpected record type " + std::to_string(int(t)) + " in an array at offset " + std::to_string(itemAt));
      }
      // A count below 1 would stall the loop or move it backwards. Comparing with the slots still
      // free avoids adding an unchecked count to filled.
      if (run.Count < 1 || run.Count > a.Length - filled)
        Fail("a run of nulls at offset " + std::to_string(itemAt) + " overruns the array");
      // Neighbouring null runs are merged, so many short null records do not grow the list of
      // runs.
      if (run.Id == 0 && !a.Runs.empty() && a.Runs.back().Id == 0)
        a.Runs.back().Count += run.Count;
      else
        a.Runs.push_back(run);
      filled += run.Count;
    }
    arrays_[id] = std::move(a);
  }

  // --- shapes ---
  const std::string& LibraryName(int32_t id) {
    // Called only while binding, after the whole stream has been read, so it does not matter where
    // the library record stood.
    auto it = libraries_.find(id);
    if (it == libraries_.end()) Fail("library id " + std::to_string(id) + " was never declared");
    return it->second;
  }

  void ExpectUserClass(const ClassMeta& meta, std::string_view name) {
    // The system flag is tested first: such a class has no library id, and looking it up would
    // fail with a misleading message.
    if (meta.IsSystem || meta.Name != name || LibraryName(meta.LibraryId) != kLibraryName)
      Fail("expected a " + std::string(name) + " object, found '" + Printable(meta.Name) + "'");
  }

  // Checks the member layout against the schema and copies the values.
  class Binder {
   public:
    // Holds references only, so parser and object must outlive it; Bind uses it within a single
    // call.
    Binder(Parser& p, const ClassObject& obj) : p_(p), obj_(obj) {}
    void Bool(std::string_view n, bool& out) { out = Next(n, PrimitiveType::Boolean).Integer != 0; }
    void Int32(std::string_view n, int& out) { out = static_cast<int>(Next(n, PrimitiveType::Int32).Integer); }
    void Int64(std::string_view n, int64_t& out) { out = Next(n, PrimitiveType::Int64).Integer; }
    void Single(std::string_view n, float& out) { out = Next(n, PrimitiveType::Single).Single; }
    // The stream holds a 32-bit float, which is widened to double without loss.
    void SingleStoredFromDouble(std::string_view n, double& out) { out = Next(n, PrimitiveType::Single).Single; }
    template <class E>
    void Enum(std::string_view n, E& out) {
      // Layout checks the name at the current position, and only then does index_ move on. Both
      // lookups must use the same index.
      const Member& mem = Layout(n);
      const Value& v = obj_.Values[index_++];
      if (mem.Type != BinaryType::Class || mem.ClassName != ClassName<E>::Value ||
          p_.LibraryName(mem.LibraryId) != kLibraryName || v.What != Value::Inline)
        Fail("member '" + std::string(n) + "' is not a " + std::string(ClassName<E>::Value));
      // An inline id was filed by ClassRecord when the member was read, so this lookup finds it.
      const ClassObject& e = p_.classes_.at(v.Id);
      p_.ExpectUserClass(*e.Meta, ClassName<E>::Value);
      if (e.Meta->Members.size() != 1 || e.Meta->Members[0].Name != kEnumValueMember ||
          e.Meta->Members[0].Type != BinaryType::Primitive || e.Meta->Members[0].Primitive != PrimitiveType::Int32)
        Fail("enumeration '" + std::string(ClassName<E>::Value) + "' has an unexpected layout");
      // The range is checked on the raw integer, before the cast, so no value outside 0 to EnumMax
      // reaches the enumeration.
      int64_t raw = e.Values[0].Integer;
      if (raw < 0 || raw > EnumMax(E{}))
        Fail("member '" + std::string(n) + "' holds " + std::to_string(raw) + ", which is not a valid value");
      out = static_cast<E>(raw);
    }
    // Layout notices a missing, renamed or reordered member; a surplus one at the end shows only
    // here, once all expected members have been taken.
    void Finish() {
      if (index_ != obj_.Meta->Members.size())
        Fail("'" + Printable(obj_.Meta->Name) + "' has " + std::to_string(obj_.Meta->Members.size()) +
             " members, expected " + std::to_string(index_));
    }

   private:
    // Members are matched by position as well as name, so the same members in another order are
    // refused.
    const Member& Layout(std::string_view n) {
      if (index_ >= obj_.Meta->Members.size() || obj_.Meta->Members[index_].Name != n)
        Fail("'" + Printable(obj_.Meta->Name) + "': expected member '" + std::string(n) + "' at position " +
             std::to_string(index_));
      return obj_.Meta->Members[index_];
    }
    const Value& Next(std::string_view n, PrimitiveType type) {
      const Member& mem = Layout(n);
      if (mem.Type != BinaryType::Primitive || mem.Primitive != type)
        Fail("member '" + std::string(n) + "' has an unexpected type");
      return obj_.Values[index_++];
    }
    Parser& p_;
    const ClassObject& obj_;
    size_t index_ = 0;
  };

  template <class T>
  T Bind(const ClassObject& obj) {
    // The class is checked before its members. VisitMembers then calls the Binder for each member
    // in schema order, and Finish must come last.
    ExpectUserClass(*obj.Meta, ClassName<T>::Value);
    T record;
    Binder b(*this, obj);
    VisitMembers(record, b);
    b.Finish();
    return record;
  }

  const ClassObject& ClassById(int32_t id, const std::string& what) {
    // A list entry has to be a plain class object. Arrays and the root contain the entries, so a
    // reference to one of them would form a loop.
    if (arrays_.count(id) || id == rootId_)
      Fail(what + " refers back to a containing object (id " + std::to_string(id) + ")");
    auto it = classes_.find(id);
    if (it == classes_.end())
      Fail(what + " refers to object " + std::to_string(id) + ", which the stream does not hold");
    return it->second;
  }

  template <class T>
  std::vector<T> BindList(const ClassObject& root) {
    const ClassMeta& meta = *root.Meta;
    std::string element(ClassName<T>::Value);
    auto& m = meta.Members;
    // The member count is tested first, which makes the indexing in the rest of the condition
    // valid.
    if (m.size() != 3 || m[0].Name != "_items" || m[0].Type != BinaryType::Class || m[0].ClassName != element + "[]" ||
        LibraryName(m[0].LibraryId) != kLibraryName || m[1].Name != "_size" || m[1].Type != BinaryType::Primitive ||
        m[1].Primitive != PrimitiveType::Int32 || m[2].Name != "_version" || m[2].Type != BinaryType::Primitive ||
        m[2].Primitive != PrimitiveType::Int32)
      Fail("the list of " + element + " has an unexpected layout");
    const Value& items = root.Values[0];
    int64_t size = root.Values[1].Integer;
    if (items.What != Value::Reference) Fail("the list of " + element + " has no item array");
    auto a = arrays_.find(items.Id);
    if (a == arrays_.end()) Fail("the list's item array (object " + std::to_string(items.Id) + ") is missing");
    const ArrayObject& array = a->second;
    if (array.ElementClass != element || LibraryName(array.ElementLibrary) != kLibraryName)
      Fail("the list's item array holds '" + Printable(array.ElementClass) + "', expected " + element);
    // The array's length is the list's capacity and may exceed its size; the slots past the size
    // are spare.
    if (size < 0 || size > array.Length)
      Fail("the list's size " + std::to_string(size) + " does not fit its array of " + std::to_string(array.Length));
    std::vector<T> out;
    out.reserve(static_cast<size_t>(size));
    for (const auto& run : array.Runs) {
      // Stops at size, not at the end of the runs. With size 3 and runs {4, 1}, {5, 1}, {6, 1},
      // {0, 1}, three objects are bound and the last null is spare. Had the size been 4, that null
      // would give a default record.
      for (int32_t k = 0; k < run.Count && static_cast<int64_t>(out.size()) < size; ++k) {
        if (run.Id == 0) {
          out.emplace_back();  // a missing entry starts at its defaults
        } else {
          out.push_back(Bind<T>(ClassById(run.Id, "list entry " + std::to_string(out.size()))));
        }
      }
    }
    return out;
  }

  SaveRecord Root() {
    // Chooses the result by class name: a boxed integer, one of two lists, or one of two single
    // objects. Whatever matches none of them ends in the final Fail.
    auto it = classes_.find(rootId_);
    if (it == classes_.end()) Fail("the root object " + std::to_string(rootId_) + " is missing or not a class object");
    const ClassObject& root = it->second;
    const ClassMeta& meta = *root.Meta;
    if (meta.IsSystem && meta.Name == kBoxedInt32) {
      if (meta.Members.size() != 1 || meta.Members[0].Name != kBoxedValueMember ||
          meta.Members[0].Type != BinaryType::Primitive || meta.Members[0].Primitive != PrimitiveType::Int32)
        Fail("the boxed Int32 has an unexpected layout");
      return static_cast<int32_t>(root.Values[0].Integer);
    }
    if (meta.IsSystem) {
      // The name of a generic list includes its element class and that class's library, so
      // comparing the full text settles both at once.
      auto listOf = [&](std::string_view element) {
        return meta.Name == std::string(kListPrefix) + std::string(element) + ", " + std::string(kLibraryName) + "]]";
      };
      if (listOf(ClassName<PlaneDataStore>::Value)) return BindList<PlaneDataStore>(root);
      if (listOf(ClassName<LevelDataStore>::Value)) return BindList<LevelDataStore>(root);
    } else if (meta.Name == ClassName<SettingsStore>::Value) {
      return Bind<SettingsStore>(root);
    } else if (meta.Name == ClassName<AnalyticsStore>::Value) {
      return Bind<AnalyticsStore>(root);
    }
    Fail("the stream holds an unexpected object '" + Printable(meta.Name) + "'");
  }

  // A view of the caller's bytes, not a copy; they must stay alive until Parse returns.
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  int32_t rootId_ = 0;
  std::map<int32_t, std::string> libraries_;
  std::map<int32_t, std::shared_ptr<const ClassMeta>> metadata_;
  std::map<int32_t, ClassObject> classes_;
  std::map<int32_t, ArrayObject> arrays_;
  std::set<int32_t> objectIds_;
};

}  // namespace

SaveRecord NrbfReader::Deserialize(std::span<const uint8_t> bytes) { return Parser(bytes).Parse(); }

}  // namespace tv
