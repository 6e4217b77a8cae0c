// The environment's name index: a list with an index must give exactly the
// answers and bytes of the same list walked without one, through every kind of
// change ListSet makes and after direct writes reported with ListChanged.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lists/lists.h"
#include "os/console.h"

namespace kesh {
namespace {

struct Twin {
  std::vector<char> plainBytes = std::vector<char>(16384, '\0');
  std::vector<char> indexedBytes = std::vector<char>(16384, '\0');
  std::uint32_t plainSize = 2048, indexedSize = 2048;
  ListIndex index;
  StringList plain{std::span<char>(plainBytes), &plainSize, ListKind::Environment, nullptr};
  StringList indexed{std::span<char>(indexedBytes), &indexedSize, ListKind::Environment, nullptr, &index};

  int Set(const std::string& text) {
    const int a = ListSet(plain, std::string(text));
    const int b = ListSet(indexed, std::string(text));
    EXPECT_EQ(a, b) << text;
    return a;
  }
  // Writes the same bytes into both lists behind ListSet's back.
  void Write(std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), plainBytes.begin());
    std::copy(bytes.begin(), bytes.end(), indexedBytes.begin());
    ListChanged(indexed);
  }
  void ExpectSame(const std::vector<std::string>& probes, const std::string& step) {
    ASSERT_EQ(ListEnd(plain), ListEnd(indexed)) << step;
    EXPECT_EQ(std::string(plain.Data(), ListEnd(plain) + 1), std::string(indexed.Data(), ListEnd(indexed) + 1)) << step;
    EXPECT_EQ(plain.Size(), indexed.Size()) << step;
    for (const std::string& name : probes) {
      const auto a = ListLookup(plain, name), b = ListLookup(indexed, name);
      EXPECT_EQ(a.has_value(), b.has_value()) << step << ": " << name;
      if (a && b) {
        EXPECT_EQ(*a, *b) << step << ": " << name;
        EXPECT_EQ(a->data() - plain.Data(), b->data() - indexed.Data()) << step << ": " << name;
      }
    }
  }
};

const std::vector<std::string> kProbes = {"A",   "a", "B", "PATH", "path=x", "LONG", "X1",   "X2",
                                          "X39", "Y", "",  "\x81", "\x9a",   "ZZ",   "\x01i"};

TEST(ListIndex, AnswersAsTheWalkThroughEveryChange) {
  Twin t;
  const char* steps[] = {
      "a=1",      "b=22",   "path=c:\\bin", "a=9",  // same length in place
      "b=333333", "b=4",                            // longer, shorter: later entries move
      "a=",       "y=",     "a=back",               // delete first, delete missing, add again
      "path=",    "b=",                             // delete middle and last
      "\x01i=5",  "\x01i=",                         // a FOR variable comes and goes
  };
  for (const char* step : steps) {
    t.Set(step);
    t.ExpectSame(kProbes, step);
  }
  // Enough entries to grow the table, and past 2048 bytes to grow the list.
  for (int i = 0; i < 40; ++i) t.Set("X" + std::to_string(i) + "=" + std::string(60, 'v'));
  t.ExpectSame(kProbes, "forty entries");
  EXPECT_GT(t.indexed.Size(), 2048u);
  t.Set("x2=");
  t.Set("LONG=" + std::string(3000, 'l'));
  t.ExpectSame(kProbes, "long value");
  // Out of space: both refuse and stay as they were.
  EXPECT_NE(t.Set("TOOBIG=" + std::string(20000, 'q')), 0);
  t.ExpectSame(kProbes, "refused");
}

TEST(ListIndex, FollowsDirectWritesAndDuplicateNames) {
  Twin t;
  // An inherited block can hold one name twice (case differs): the first counts,
  // and removing it uncovers the second.
  t.Write(std::string("a=first\0A=second\0B=b\0\0", 22));
  t.ExpectSame(kProbes, "written");
  t.Set("A=");
  t.ExpectSame(kProbes, "first removed");
  EXPECT_EQ(ListLookup(t.indexed, "a").value_or("?"), "second");
  t.Write(std::string("\0\0", 2));
  t.ExpectSame(kProbes, "emptied");
  EXPECT_FALSE(ListLookup(t.indexed, "B"));
}

TEST(ListIndex, FollowsTheCodePageCaseRules) {
  Twin t;
  t.Set("\x81=lower");  // stored as "\x81" under UTF-8, matched as "\x9a" under CHCP 437
  t.ExpectSame(kProbes, "utf-8");
  os::SetCodePage437(true);
  t.ExpectSame(kProbes, "cp437");
  EXPECT_EQ(ListLookup(t.indexed, "\x9a").value_or("?"), "lower");
  os::SetCodePage437(false);
  t.ExpectSame(kProbes, "back to utf-8");
}

}  // namespace
}  // namespace kesh
