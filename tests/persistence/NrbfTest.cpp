/*
 * Tests the binary save format by writing records, reading them back and damaging the bytes on
 * purpose. EveryShape supplies the records for the round trip, framing and truncation tests. The
 * layout tests compare against bytes built by hand, and the malformed streams are valid ones with
 * a single spot patched. Those patches rely on the object numbers and values the sample records
 * produce, so a change to the samples can break them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveCodec.h"

using namespace tv;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}
// A string as the stream holds it, with its length in front. The length is a single byte here,
// which is right only below 128 characters; longer ones need more length bytes.
Bytes Str(std::string_view s) {
  Bytes out(s.size() + 1);
  out[0] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), out.begin() + 1);
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Replaces the first occurrence of `from`; fails the test when there is none.
Bytes Patch(Bytes bytes, const Bytes& from, const Bytes& to) {
  // Only the first match is replaced, so a pattern has to carry enough neighbouring bytes to hit
  // the intended place. The replacement may differ in length.
  auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(it, bytes.end()) << "pattern not found";
  if (it == bytes.end()) return bytes;
  size_t at = static_cast<size_t>(it - bytes.begin());
  bytes.erase(bytes.begin() + at, bytes.begin() + at + from.size());
  bytes.insert(bytes.begin() + at, to.begin(), to.end());
  return bytes;
}

std::vector<PlaneDataStore> SomePlanes(int n) {
  std::vector<PlaneDataStore> planes;
  for (int i = 0; i < n; ++i) {
    PlaneDataStore p(i % 2 == 0);
    p.HasCompletedTraining = i % 3 == 0;
    p.DiscountThisSessionOnly = i == 1;
    // The third timestamp gets bit 40 set, so a reader or writer that kept only 32 bits would be
    // caught.
    p.DiscountEndTimestamp = 1700000000LL + i * 86400LL + (i == 2 ? (1LL << 40) : 0);
    p.DiscountPercentage = i * 5;
    planes.push_back(p);
  }
  return planes;
}

std::vector<LevelDataStore> SomeLevels(int n) {
  std::vector<LevelDataStore> levels;
  for (int i = 0; i < n; ++i) levels.emplace_back(i % 2 == 1, i * 3, i, i % 4, 12.5f * i + 0.1f, -i * 100);
  return levels;
}

// One enumeration here must keep the stored value 2, because two of the malformed streams search
// for exactly that.
SettingsStore SomeSettings() {
  SettingsStore s(false, true, false, true, false, true, 0.25f, 0.75f, QualityLevels::Low);
  s.RadioChatterEnabled = false;
  s.BatterySaveEnabled = true;
  s.RadioChatterVolume = 0.5f;
  s.LevelSelectPageID = 9;
  s.ControlMethod = ControlModes::MindControl;
  s.DifficultyLevel = DifficultyLevels::Easy;
  return s;
}

AnalyticsStore SomeAnalytics() {
  AnalyticsStore a;
  // This value fits a float exactly. Play time is stored as a float, so one that did not fit would
  // fail the round trip.
  a.TotalPlayTime = 98765.5;
  a.TotalLaunches = 17;
  a.TotalCompleted = 40;
  a.TotalFails = 3;
  a.TotalLevelPlays = 50;
  a.FirstFreeFlight = 2;
  a.TotalRingsCollected = 101;
  a.TotalPlanesUnlocked = 6;
  a.LastUsedPlaneID = 11;
  a.HasSeenIntroFeedbackMessage = true;
  a.HasDownloadedHDMap = true;
  return a;
}

struct Shape {
  const char* Name;
  SaveRecord Record;
};

std::vector<Shape> EveryShape() {
  // The list sizes cover empty, partly filled and long backing arrays. Capacity doubles as a list
  // grows, so 520 levels sit in an array of 1024, and its 504 nulls are too many for a one-byte
  // count.
  return {{"planes", SomePlanes(12)},
          {"one plane", SomePlanes(1)},
          {"no planes", std::vector<PlaneDataStore>{}},
          {"levels", SomeLevels(45)},
          {"many levels", SomeLevels(520)},  // 504 trailing nulls: the long null run
          {"no levels", std::vector<LevelDataStore>{}},
          {"coins", int32_t{123456}},
          {"negative coins", int32_t{-7}},
          {"settings", SomeSettings()},
          {"new player settings", SettingsStore::NewPlayer()},
          {"analytics", SomeAnalytics()},
          {"new analytics", AnalyticsStore{}}};
}

TEST(Nrbf, EveryShapeReadsBackAsWritten) {
  for (const Shape& s : EveryShape()) {
    SCOPED_TRACE(s.Name);
    Bytes bytes = NrbfWriter::Serialize(s.Record);
    EXPECT_EQ(NrbfReader::Deserialize(bytes), s.Record);
    // The slot encodes the writer's whole buffer: zeros after the end are part of a valid save.
    Bytes buffer = NrbfWriter::SerializeToBuffer(s.Record);
    EXPECT_GE(buffer.size(), 256u);
    // A number and its predecessor share no bits only when it is a power of two: 256 & 255 is 0,
    // while 300 & 299 is not.
    EXPECT_EQ(buffer.size() & (buffer.size() - 1), 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    EXPECT_EQ(NrbfReader::Deserialize(buffer), s.Record);
  }
}

TEST(Nrbf, PlayTimeIsStoredAsAFloat) {
  AnalyticsStore a;
  // Near this size floats are 0.125 apart, so the value comes back as 1234567.875.
  a.TotalPlayTime = 1234567.891;
  auto back = std::get<AnalyticsStore>(NrbfReader::Deserialize(NrbfWriter::Serialize(a)));
  EXPECT_EQ(back.TotalPlayTime, static_cast<double>(static_cast<float>(1234567.891)));
}

TEST(Nrbf, StreamsStartWithTheHeaderAndEndWithMessageEnd) {
  // Record type 0, root object 1, header ID -1 and version 1.0, each number in four little-endian
  // bytes.
  const Bytes header = B({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});
  for (const Shape& s : EveryShape()) {
    SCOPED_TRACE(s.Name);
    Bytes bytes = NrbfWriter::Serialize(s.Record);
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_EQ(bytes.back(), 0x0B);
  }
  // The boxed coin balance, byte for byte.
  Bytes coins = Cat({header, B({0x04, 1, 0, 0, 0}), Str("System.Int32"), B({1, 0, 0, 0}), Str("m_value"),
                     B({0x00, 0x08}), B({0x40, 0xE2, 0x01, 0x00}), B({0x0B})});
  // 123456 is 0x0001E240, which in little-endian order gives the bytes 40 E2 01 00.
  EXPECT_EQ(NrbfWriter::Serialize(int32_t{123456}), coins);
}

TEST(Nrbf, ListsAreWrittenAsTheGenericListWithItsBackingArray) {
  Bytes bytes = NrbfWriter::Serialize(SomePlanes(5));
  // Built from the byte range, so zero bytes do not cut the text short and the names can be
  // searched for in the whole stream.
  std::string text(bytes.begin(), bytes.end());
  const std::string lib = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  EXPECT_NE(text.find(lib), std::string::npos);
  EXPECT_NE(text.find("System.Collections.Generic.List`1[[PlaneDataStore, " + lib + "]]"), std::string::npos);
  EXPECT_NE(text.find("PlaneDataStore[]"), std::string::npos);
  for (const char* m : {"_items", "_size", "_version", "IsOwned", "HasCompletedTraining", "DiscountThisSessionOnly",
                        "DiscountEndTimestamp", "DiscountPercentage"})
    EXPECT_NE(text.find(m), std::string::npos) << m;
  // Capacity 8 for five entries: the array has three trailing nulls in one run.
  Bytes nullRun = B({0x0D, 0x03});
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), nullRun.begin(), nullRun.end()), bytes.end());
  // The member layout goes out once; later entries refer to the first (object 4).
  EXPECT_EQ(text.find("IsOwned"), text.rfind("IsOwned"));
  // Record type 1 introduces object 5 and takes its member layout from object 4.
  Bytes classWithId = B({0x01, 5, 0, 0, 0, 4, 0, 0, 0});
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), classWithId.begin(), classWithId.end()), bytes.end());

  Bytes settings = NrbfWriter::Serialize(SomeSettings());
  std::string st(settings.begin(), settings.end());
  for (const char* m : {"NotificationSoundEnable", "GameManager+ControlModes", "GameManager+QualityLevels",
                        "GameManager+DifficultyLevels", "value__"})
    EXPECT_NE(st.find(m), std::string::npos) << m;
}

TEST(Nrbf, AMissingListEntryReadsAsADefaultRecord) {
  Bytes bytes = NrbfWriter::Serialize(SomePlanes(3));
  // The array's first item refers to object 4; make it null.
  Bytes patched = Patch(bytes, B({0x09, 4, 0, 0, 0}), B({0x0A}));
  auto planes = std::get<std::vector<PlaneDataStore>>(NrbfReader::Deserialize(patched));
  // Stops the test before the indexing below if entries went missing.
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_EQ(planes[0], PlaneDataStore{});
  // Only the reference to object 4 was removed. The object itself is still in the stream, and the
  // later entries need it for their layout.
  EXPECT_EQ(planes[1], SomePlanes(3)[1]);
  EXPECT_EQ(planes[2], SomePlanes(3)[2]);
}

TEST(Nrbf, EveryTruncationFailsCleanly) {
  for (const Shape& s : EveryShape()) {
    if (std::string_view(s.Name) == "many levels") continue;  // same records as "levels", only slower
    SCOPED_TRACE(s.Name);
    Bytes bytes = NrbfWriter::Serialize(s.Record);
    // Stops one short of the full length, so even a stream that lacks only its end record must be
    // refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
      // A fresh allocation of exactly n bytes lets the address sanitizer see any read past the end.
      std::unique_ptr<uint8_t[]> cut(new uint8_t[n + 1]);
      std::memcpy(cut.get(), bytes.data(), n);
      ASSERT_THROW(NrbfReader::Deserialize(std::span<const uint8_t>(cut.get(), n)), SaveDataError) << "length " << n;
    }
  }
}

TEST(Nrbf, MalformedStreamsAreRejected) {
  // In this stream the list is object 1, its library 2, the backing array 3 and the planes 4 to 6.
  // The array has room for 4, so one null follows the last plane. The patterns below count on
  // these numbers.
  const Bytes planes = NrbfWriter::Serialize(SomePlanes(3));
  const Bytes settings = NrbfWriter::Serialize(SomeSettings());
  // The value 5 keeps the byte 0x0B out of the data. A balance of 11 would put one ahead of the
  // end record, and the patch for the unknown record type would hit that instead.
  const Bytes coins = NrbfWriter::Serialize(int32_t{5});
  // The list class's member count, 3, together with the first member's name, which makes the
  // pattern specific enough to find.
  Bytes items = Cat({B({3, 0, 0, 0}), Str("_items")});
  // The start of the backing array: record type 7, object 3, a plain array of one dimension,
  // length 4.
  Bytes arrayHead = B({0x07, 3, 0, 0, 0, 0x00, 1, 0, 0, 0, 4, 0, 0, 0});
  // The same array start with another length, written low byte first. The cast to unsigned turns
  // -1 into four 0xFF bytes.
  auto arrayOfLength = [&](int32_t n) {
    Bytes b = B({0x07, 3, 0, 0, 0, 0x00, 1, 0, 0, 0});
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(uint32_t(n) >> (8 * i)));
    return b;
  };
  struct Case {
    const char* Name;
    Bytes Stream;
    const char* Reason;  // a fragment of the error
  };
  // Each stream is wrong in one place. A length of 60000 passes the length check but the items run
  // out, so the error is about a record type. The null run claims 65535 entries where one is free,
  // and the list size of 9 exceeds an array of 4. Zeros after the end are allowed, so the garbage
  // case ends in a 1.
  const Case cases[] = {
      {"empty", {}, "truncated"},
      {"not a header", Patch(coins, B({0x00, 1, 0, 0, 0}), B({0x05, 1, 0, 0, 0})), "header"},
      {"unknown record type", Patch(coins, B({0x0B}), B({0x63})), "record type 99"},
      {"string record instead of a class", Patch(coins, B({0x04, 1, 0, 0, 0}), B({0x06, 1, 0, 0, 0})), "record type 6"},
      {"garbage after the end", Cat({coins, B({0, 0, 1})}), "after the end"},
      {"member count beyond the data", Patch(planes, items, Cat({B({0xFF, 0xFF, 0xFF, 0x7F}), Str("_items")})),
       "impossible member count"},
      {"negative member count", Patch(planes, items, Cat({B({0xFF, 0xFF, 0xFF, 0xFF}), Str("_items")})),
       "impossible member count"},
      {"string length beyond the data", Patch(planes, Str("_items"), Cat({B({0xFF, 0xFF, 0xFF, 0x7F}), Bytes{'_'}})),
       "truncated"},
      {"overlong string length", Patch(planes, Str("_items"), B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
       "string length"},
      {"huge array", Patch(planes, arrayHead, arrayOfLength(0x7FFFFFFF)), "array length"},
      {"negative array", Patch(planes, arrayHead, arrayOfLength(-1)), "array length"},
      {"array longer than its items", Patch(planes, arrayHead, arrayOfLength(60000)), "record type"},
      {"null run past the array end",
       Patch(planes, B({0x09, 6, 0, 0, 0, 0x0A}), B({0x09, 6, 0, 0, 0, 0x0E, 0xFF, 0xFF, 0, 0})), "overruns"},
      {"entry refers to the list itself", Patch(planes, B({0x09, 5, 0, 0, 0}), B({0x09, 1, 0, 0, 0})), "refers back"},
      {"entry refers to its array", Patch(planes, B({0x09, 5, 0, 0, 0}), B({0x09, 3, 0, 0, 0})), "refers back"},
      {"entry refers to nothing", Patch(planes, B({0x09, 5, 0, 0, 0}), B({0x09, 99, 0, 0, 0})), "does not hold"},
      {"object id used twice", Patch(planes, B({0x01, 5, 0, 0, 0}), B({0x01, 4, 0, 0, 0})), "used twice"},
      {"unknown class metadata", Patch(planes, B({0x01, 5, 0, 0, 0, 4, 0, 0, 0}), B({0x01, 5, 0, 0, 0, 7, 0, 0, 0})),
       "unknown class metadata"},
      {"list size beyond its array",
       Patch(planes, B({0x09, 3, 0, 0, 0, 3, 0, 0, 0}), B({0x09, 3, 0, 0, 0, 9, 0, 0, 0})), "does not fit"},
      {"boolean that is not 0 or 1",
       Patch(planes, B({0x01, 5, 0, 0, 0, 4, 0, 0, 0, 0x00}), B({0x01, 5, 0, 0, 0, 4, 0, 0, 0, 0x02})), "boolean"},
      {"renamed member", Patch(settings, Str("SoundEnabled"), Str("SoundEnabler")), "expected member"},
      {"foreign class", Patch(settings, Str("SettingsStore"), Str("SettingsStorx")), "unexpected object"},
      {"foreign library",
       Patch(settings, Str("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
             Str("Assembly-CSharp, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null")),
       "expected a SettingsStore"},
      {"enumeration out of range",
       Patch(settings, Cat({Str("value__"), B({0x00, 0x08, 2, 0, 0, 0, 2, 0, 0, 0})}),
             Cat({Str("value__"), B({0x00, 0x08, 2, 0, 0, 0, 7, 0, 0, 0})})),
       "not a valid value"},
      {"object nested in an enumeration",
       Patch(settings, Cat({Str("value__"), B({0x00, 0x08, 2, 0, 0, 0})}),
             Cat({Str("value__"), B({0x04}), Str("X"), B({2, 0, 0, 0, 2, 0, 0, 0, 0x05, 9, 0, 0, 0})})),
       "nested too deeply"},
      {"library declared twice",
       Patch(settings, B({0x05, 1, 0, 0, 0}), Cat({B({0x0C, 2, 0, 0, 0}), Str("L"), B({0x05, 1, 0, 0, 0})})),
       "declared twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      NrbfReader::Deserialize(c.Stream);
      // Reached only when the reader accepted the stream. A rejection for another reason fails
      // too, because the message must contain the expected fragment, and so does any other type of
      // exception, which is not caught here.
      ADD_FAILURE() << "accepted";
    } catch (const SaveDataError& e) { EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what(); }
  }
}

}  // namespace
